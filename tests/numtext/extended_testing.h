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
#include <vector>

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
  return extendedFromBits(static_cast<std::uint16_t>(exponent + EXTENDED_EXPONENT_BIAS),
                          std::uint64_t{1} << 63);
}

/// An unsigned integer of any size, little-endian 32-bit limbs; just what
/// the exact conversion of a decimal needs.
class ExactInteger {
 public:
  explicit ExactInteger(std::uint32_t value = 0) : limbs_{value} {}

  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  void subtract(const ExactInteger& other) {  // other <= *this
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::int64_t difference =
          std::int64_t{limbs_[i]} - (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
  }

  int compare(const ExactInteger& other) const {
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;)
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    return 0;
  }

  bool isZero() const { return limbs_.size() == 1 && limbs_[0] == 0; }

  int bitLength() const {
    int length = static_cast<int>(limbs_.size() - 1) * 32;
    for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++length;
    return length;
  }

  bool bit(int index) const {
    if (index < 0) return false;
    const auto limb = static_cast<std::size_t>(index / 32);
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1U) != 0;
  }

 private:
  void trim() {
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

/// The Extended nearest to q * 2^scale, q > 0, ties to even; `inexact` says
/// that non-zero bits follow below q. Normal results only.
inline Extended nearestExtended(const ExactInteger& q, bool inexact, int scale) {
  const int length = q.bitLength();
  const int shift = length - 64;
  std::uint64_t significand = 0;
  for (int i = 63; i >= 0; --i) significand = (significand << 1) | (q.bit(shift + i) ? 1 : 0);
  int exponent = length - 1 + scale;
  bool sticky = inexact;
  for (int i = 0; i < shift - 1 && !sticky; ++i) sticky = q.bit(i);
  if (q.bit(shift - 1) && (sticky || (significand & 1) != 0)) {
    if (++significand == 0) {
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  const int field = exponent + EXTENDED_EXPONENT_BIAS;
  if (field <= 0 || field >= EXTENDED_EXPONENT_MAX) std::abort();  // not for tests' values
  return extendedFromBits(static_cast<std::uint16_t>(field), significand);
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
    return nearestExtended(digits, false, 0);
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
  return nearestExtended(quotient, !remainder.isZero(), -scale);
}

}  // namespace testing

/// 2.5_ext: the Extended nearest to the decimal written.
inline Extended operator""_ext(const char* text) {
  return testing::exactDecimal(text);
}

}  // namespace kestrune
