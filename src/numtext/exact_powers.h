// The powers of ten that an Extended holds exactly, taken apart for integer
// arithmetic: up to them a scaling's products are exact, so one product or
// quotient with one rounding gives the scaled value.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace kestrune {

/// 10^27 = 5^27 * 2^27 is the largest power whose odd part fits 64 bits.
inline constexpr int LARGEST_EXACT_POWER = 27;
/// 10^19 is the largest power below 2^64.
inline constexpr int LARGEST_INTEGER_POWER = 19;

/// floor((2^128 - 1) / d) - 2^64 for a divisor with its top bit set: the
/// reciprocal that lets a 128-by-64-bit division by d be done with
/// multiplications. Long division of (~d, ~0) by d, one bit at a time.
constexpr std::uint64_t reciprocalOf(std::uint64_t d) {
  std::uint64_t remainder = ~d;
  std::uint64_t quotient = 0;
  for (int bit = 0; bit < 64; ++bit) {
    const bool carry = (remainder >> 63) != 0;
    remainder = (remainder << 1) | 1;
    quotient <<= 1;
    if (carry || remainder >= d) {
      remainder -= d;
      quotient |= 1;
    }
  }
  return quotient;
}

/// 10^k as an Extended taken apart: significand * 2^(exponent - 63).
struct ExactPower {
  std::uint64_t significand;  ///< top bit set
  int exponent;
  std::uint64_t reciprocal;  ///< reciprocalOf(significand)
};

/// 10^0 to 10^LARGEST_EXACT_POWER.
inline constexpr std::array<ExactPower, LARGEST_EXACT_POWER + 1> EXACT_POWERS = [] {
  std::array<ExactPower, LARGEST_EXACT_POWER + 1> powers{};
  std::uint64_t odd = 1;  // 5^k
  for (int k = 0; k <= LARGEST_EXACT_POWER; ++k) {
    const int shift = std::countl_zero(odd);
    const std::uint64_t significand = odd << shift;
    powers[static_cast<std::size_t>(k)] = {significand, k + 63 - shift, reciprocalOf(significand)};
    odd *= 5;
  }
  return powers;
}();

/// 10^p, and the largest M for which M * 10^p still fits 64 bits.
struct IntegerPower {
  std::uint64_t power;
  std::uint64_t largestFactor;
};

/// 10^0 to 10^LARGEST_INTEGER_POWER.
inline constexpr std::array<IntegerPower, LARGEST_INTEGER_POWER + 1> INTEGER_POWERS = [] {
  std::array<IntegerPower, LARGEST_INTEGER_POWER + 1> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = {power, std::numeric_limits<std::uint64_t>::max() / power};
    power *= 10;
  }
  return powers;
}();

}  // namespace kestrune
