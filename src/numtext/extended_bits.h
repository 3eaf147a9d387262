// The fields of an Extended as one comparable value.
#pragma once

#include <cstdint>

#include "numtext/extended.h"

namespace kestrune {

/// The fields of one Extended value.
struct ExtendedBits {
  std::uint16_t signExponent = 0;  ///< sign bit, then the exponent biased by 16383
  std::uint64_t significand = 0;   ///< leading bit explicit

  friend bool operator==(const ExtendedBits&, const ExtendedBits&) = default;
};

/// The fields of `value`.
constexpr ExtendedBits bitsOf(Extended value) {
  return {value.signExponent(), value.significand()};
}

}  // namespace kestrune
