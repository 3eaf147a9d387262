// Helpers for writing and comparing Extended values in tests: decimal
// literals with the suffix _ext give the Extended nearest to the decimal
// (ties to even), worked out in exact integer arithmetic, so a test states
// its values the same way on every processor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "exact_integer.h"
#include "numtext/extended_bits.h"
#include "numtext/number_format.h"

namespace kestrune {

// Lets GoogleTest show both fields when two values differ.
inline void PrintTo(const ExtendedBits& bits, std::ostream* os) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "{0x%04X, 0x%016llX}", bits.signExponent,
                static_cast<unsigned long long>(bits.significand));
  *os << buffer;
}

/// A value in messages: its 18-digit screen form and its fields.
inline std::ostream& operator<<(std::ostream& os, Extended value) {
  os << formatNumber(value, 18);
  PrintTo(bitsOf(value), &os);
  return os;
}

inline void PrintTo(const Extended& value, std::ostream* os) {
  *os << value;
}

namespace testing {

/// 2^exponent as an Extended, built from its fields.
inline Extended powerOfTwo(int exponent) {
  return Extended::fromBits(static_cast<std::uint16_t>(exponent + EXTENDED_EXPONENT_BIAS),
                            std::uint64_t{1} << 63);
}

inline Extended extendedOf(const ExtendedBits& bits) {
  return Extended::fromBits(bits.signExponent, bits.significand);
}

/// The Extended nearest to the decimal `text` (digits, an optional point and
/// an optional exponent "e" or "E" with its sign).
inline Extended exactDecimal(const char* text) {
  ExactInteger digits;
  int power = 0;
  bool pointSeen = false;
  const char* c = text;
  for (; (*c >= '0' && *c <= '9') || *c == '.' || *c == '\''; ++c) {
    if (*c == '.') {
      pointSeen = true;
    } else if (*c != '\'') {
      digits.multiplyAdd(10, static_cast<std::uint32_t>(*c - '0'));
      if (pointSeen) --power;
    }
  }
  if (*c == 'e' || *c == 'E') power += std::atoi(c + 1);
  if (digits.isZero()) return 0;
  if (power >= 0) {
    for (int i = 0; i < power; ++i) digits.multiplyAdd(10, 0);
    return extendedOf(nearestExtendedBits(digits));
  }
  ExactInteger divisor(1);
  for (int i = 0; i < -power; ++i) divisor.multiplyAdd(10, 0);
  // 66 quotient bits or more: the 64 kept, the rounding bit, one to spare.
  const int scale = std::max(0, divisor.bitLength() - digits.bitLength() + 66);
  ExactInteger quotient;
  ExactInteger remainder;
  for (int i = digits.bitLength() + scale - 1; i >= 0; --i) {
    remainder.multiplyAdd(2, i >= scale && digits.bit(i - scale) ? 1 : 0);
    const bool fits = remainder.compare(divisor) >= 0;
    if (fits) remainder.subtract(divisor);
    quotient.multiplyAdd(2, fits ? 1 : 0);
  }
  return extendedOf(nearestExtendedBits(quotient, !remainder.isZero(), -scale));
}

}  // namespace testing

/// 2.5_ext: the Extended nearest to the decimal written.
inline Extended operator""_ext(const char* text) {
  return testing::exactDecimal(text);
}

}  // namespace kestrune
