// The 80-bit extended floating value in which numbers are parsed, carried
// and formatted, computed in software so that every processor gives the same
// bits: sign, 15-bit exponent biased by 16383, 64-bit significand with an
// explicit leading bit. Every operation rounds to nearest with ties to even
// and masks overflow, underflow and invalid results exactly as the x87 does
// under the control word 0x133F: they give infinity, a denormal or zero, or
// the x87's NaN.
#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace kestrune {

/// The exponent field of infinities and NaNs.
inline constexpr std::uint16_t EXTENDED_EXPONENT_MAX = 0x7FFF;
/// The bias of the exponent field.
inline constexpr int EXTENDED_EXPONENT_BIAS = 16383;

/// An 80-bit extended value. Integers convert to it exactly and implicitly;
/// nothing else does.
class Extended {
 public:
  /// Positive zero.
  constexpr Extended() = default;

  /// The integer `value`, exact.
  template <std::integral Integer>
  constexpr Extended(Integer value)  // NOLINT(google-explicit-constructor)
      : Extended(std::is_signed_v<Integer> ? fromInt64(static_cast<std::int64_t>(value))
                                           : fromUint64(static_cast<std::uint64_t>(value))) {}

  /// The value with these fields, taken as they stand (any pattern is kept).
  static constexpr Extended fromBits(std::uint16_t signExponent, std::uint64_t significand) {
    Extended x;
    x.signExponent_ = signExponent;
    x.significand_ = significand;
    return x;
  }

  /// Sign bit, then the exponent field.
  constexpr std::uint16_t signExponent() const { return signExponent_; }
  /// The significand with its explicit leading bit.
  constexpr std::uint64_t significand() const { return significand_; }
  /// The sign bit: true also for negative zero and NaNs with the bit set.
  constexpr bool signBit() const { return (signExponent_ & 0x8000U) != 0; }

  /// The value with its sign bit flipped (zeros and NaNs included).
  constexpr Extended operator-() const {
    return fromBits(static_cast<std::uint16_t>(signExponent_ ^ 0x8000U), significand_);
  }

  friend Extended operator+(Extended a, Extended b);
  friend Extended operator-(Extended a, Extended b);
  friend Extended operator*(Extended a, Extended b);
  friend Extended operator/(Extended a, Extended b);

  /// Equal values: +0 equals -0, a NaN equals nothing.
  friend bool operator==(Extended a, Extended b);
  /// Ordered by value; a NaN or an unsupported pattern is unordered.
  friend std::partial_ordering operator<=>(Extended a, Extended b);

 private:
  static constexpr Extended fromUint64(std::uint64_t value) {
    if (value == 0) return {};
    const int shift = std::countl_zero(value);
    return fromBits(static_cast<std::uint16_t>(EXTENDED_EXPONENT_BIAS + 63 - shift),
                    value << shift);
  }
  static constexpr Extended fromInt64(std::int64_t value) {
    if (value >= 0) return fromUint64(static_cast<std::uint64_t>(value));
    return -fromUint64(0 - static_cast<std::uint64_t>(value));
  }

  std::uint64_t significand_ = 0;
  std::uint16_t signExponent_ = 0;
};

/// `value` rounded to an integral value, ties to even; the sign of a zero
/// result follows `value`. Infinities stay; a NaN comes back quieted.
Extended roundToIntegral(Extended value);

/// True for the NaNs and for the patterns the x87 refuses as operands.
bool isNotANumber(Extended value);

}  // namespace kestrune

/// The limits of the Extended format.
template <>
class std::numeric_limits<kestrune::Extended> {
  using Extended = kestrune::Extended;
  static constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;

 public:
  static constexpr bool is_specialized = true;
  static constexpr bool is_signed = true;
  static constexpr bool is_integer = false;
  static constexpr bool is_exact = false;
  static constexpr bool has_infinity = true;
  static constexpr bool has_quiet_NaN = true;
  static constexpr bool has_signaling_NaN = true;
  static constexpr bool is_iec559 = false;
  static constexpr int digits = 64;
  static constexpr int radix = 2;
  static constexpr int min_exponent = -16381;
  static constexpr int max_exponent = 16384;
  static constexpr float_round_style round_style = round_to_nearest;

  /// The smallest positive normal value.
  static constexpr Extended min() noexcept { return Extended::fromBits(0x0001, TOP_BIT); }
  static constexpr Extended max() noexcept { return Extended::fromBits(0x7FFE, ~std::uint64_t{0}); }
  static constexpr Extended lowest() noexcept { return -max(); }
  static constexpr Extended epsilon() noexcept { return Extended::fromBits(0x3FFF - 63, TOP_BIT); }
  static constexpr Extended infinity() noexcept { return Extended::fromBits(0x7FFF, TOP_BIT); }
  static constexpr Extended quiet_NaN() noexcept {
    return Extended::fromBits(0x7FFF, TOP_BIT | (TOP_BIT >> 1));
  }
  static constexpr Extended signaling_NaN() noexcept {
    return Extended::fromBits(0x7FFF, TOP_BIT | 1);
  }
  static constexpr Extended denorm_min() noexcept { return Extended::fromBits(0x0000, 1); }
};
