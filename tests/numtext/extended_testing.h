// Helpers for comparing Extended values bit for bit in tests.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>

#include "numtext/extended_bits.h"

namespace kestrune {

// Lets GoogleTest show both fields when two values differ.
inline void PrintTo(const ExtendedBits& bits, std::ostream* os) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "{0x%04X, 0x%016llX}", bits.signExponent,
                static_cast<unsigned long long>(bits.significand));
  *os << buffer;
}

namespace testing {

/// 2^exponent as an Extended, built from its fields.
inline Extended powerOfTwo(int exponent) {
  return extendedFromBits(static_cast<std::uint16_t>(exponent + EXTENDED_EXPONENT_BIAS),
                          std::uint64_t{1} << 63);
}

}  // namespace testing
}  // namespace kestrune
