// The parts of an Extended as the x87 stores them: a 64-bit significand with
// an explicit leading bit, then 16 bits of sign and biased exponent.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "frame/basic_types.h"

namespace kestrune {

/// The fields of one Extended value.
struct ExtendedBits {
  std::uint16_t signExponent = 0;  ///< sign bit, then the exponent biased by 16383
  std::uint64_t significand = 0;   ///< leading bit explicit

  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

/// The exponent field of infinities and NaNs.
inline constexpr std::uint16_t EXTENDED_EXPONENT_MAX = 0x7FFF;
/// The bias of the exponent field.
inline constexpr int EXTENDED_EXPONENT_BIAS = 16383;

namespace detail {
// The in-memory image of an Extended: ten bytes of value and the padding
// that fills the type out to its alignment.
struct ExtendedImage {
  std::uint64_t significand;
  std::uint16_t signExponent;
  std::uint16_t padding[(sizeof(Extended) - 10) / 2];
};
static_assert(sizeof(ExtendedImage) == sizeof(Extended));
}  // namespace detail

/// The Extended value with the given fields (usable in constant expressions).
constexpr Extended extendedFromBits(std::uint16_t signExponent, std::uint64_t significand) {
  return std::bit_cast<Extended>(detail::ExtendedImage{significand, signExponent, {}});
}

/// The fields of `value`. Only the ten value bytes are read: the padding
/// bytes of an Extended hold nothing defined.
inline ExtendedBits bitsOf(Extended value) {
  ExtendedBits bits;
  std::memcpy(&bits.significand, &value, sizeof bits.significand);
  std::memcpy(&bits.signExponent, reinterpret_cast<const unsigned char*>(&value) + 8,
              sizeof bits.signExponent);
  return bits;
}

}  // namespace kestrune
