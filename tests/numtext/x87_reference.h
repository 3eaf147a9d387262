// The x87 itself, as the reference the software Extended must match bit for
// bit: every operation of the number code done once in software and once on
// the x87 under the numeric mode, and the two results compared. Only for x86
// processors, where long double is the x87's 80-bit format; used by the unit
// test and the fuzz target.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "numtext/extended.h"
#include "numtext/integer_conversion.h"
#include "numtext/number_parse.h"

static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 reference needs long double to be the x87 80-bit format");

namespace kestrune::x87 {

/// The control word the program runs its numbers under: every exception
/// masked, 64-bit precision, round to nearest with ties to even.
inline constexpr std::uint16_t NUMERIC_MODE = 0x133F;

/// Puts the x87 into the numeric mode for the lifetime of the object.
class NumericMode {
 public:
  NumericMode() {
    asm volatile("fnstcw %0" : "=m"(saved_));
    const std::uint16_t mode = NUMERIC_MODE;
    asm volatile("fldcw %0" : : "m"(mode));
  }
  ~NumericMode() { asm volatile("fldcw %0" : : "m"(saved_)); }
  NumericMode(const NumericMode&) = delete;
  NumericMode& operator=(const NumericMode&) = delete;

 private:
  std::uint16_t saved_ = 0;
};

inline long double load(Extended x) {
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t significand = x.significand();
  const std::uint16_t signExponent = x.signExponent();
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &signExponent, 2);
  long double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline Extended store(long double value) {
  unsigned char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&signExponent, bytes + 8, 2);
  return Extended::fromBits(signExponent, significand);
}

// Each operation through memory, so that the compiler can fold nothing.
inline Extended add(Extended a, Extended b) {
  volatile long double x = load(a), y = load(b);
  return store(x + y);
}
inline Extended subtract(Extended a, Extended b) {
  volatile long double x = load(a), y = load(b);
  return store(x - y);
}
inline Extended multiply(Extended a, Extended b) {
  volatile long double x = load(a), y = load(b);
  return store(x * y);
}
inline Extended divide(Extended a, Extended b) {
  volatile long double x = load(a), y = load(b);
  return store(x / y);
}
inline std::partial_ordering compare(Extended a, Extended b) {
  volatile long double x = load(a), y = load(b);
  if (x < y) return std::partial_ordering::less;
  if (x > y) return std::partial_ordering::greater;
  if (x == y) return std::partial_ordering::equivalent;
  return std::partial_ordering::unordered;
}
inline Extended roundToIntegral(Extended a) {
  long double x = load(a);
  asm("frndint" : "+t"(x));
  return store(x);
}
inline std::int16_t roundToInt16(Extended a) {
  const long double x = load(a);
  std::int16_t result;
  asm("fists %0" : "=m"(result) : "t"(x));
  return result;
}
inline std::int64_t roundToInt64(Extended a) {
  const long double x = load(a);
  std::int64_t result;
  asm("fistpll %0" : "=m"(result) : "t"(x) : "st");
  return result;
}
inline Extended fromInt64(std::int64_t n) {
  volatile long double x = static_cast<long double>(n);
  return store(x);
}
inline Extended fromUint64(std::uint64_t n) {
  volatile long double x = static_cast<long double>(n);
  return store(x);
}

/// scaleByPowerOfTen written with the x87's own operations, step for step.
inline Extended scaleByPowerOfTen(Extended a, int p) {
  volatile long double x = load(a);
  const long double largest = load(POWERS_OF_TEN.large.back());
  if (p > 4096) {
    x = x * largest;
    p -= 4096;
  } else if (p < -4096) {
    x = x / largest;
    p += 4096;
  }
  if (p == 0) return store(x);
  const unsigned magnitude = p < 0 ? 0U - static_cast<unsigned>(p) : static_cast<unsigned>(p);
  volatile long double power = POWERS_OF_TEN.small[magnitude % 8];
  unsigned blocks = magnitude / 8;
  if (blocks >= 1024U) {
    power = std::numeric_limits<long double>::infinity();
  } else {
    for (std::size_t k = 0; blocks != 0; ++k, blocks >>= 1)
      if ((blocks & 1U) != 0) power = power * load(POWERS_OF_TEN.large[k]);
  }
  return store(p > 0 ? x * power : x / power);
}

inline bool sameBits(Extended a, Extended b) {
  return a.signExponent() == b.signExponent() && a.significand() == b.significand();
}

/// Every two-operand and one-operand operation on (a, b) in software and on
/// the x87; the names of those that differ, empty when all agree.
inline std::string differingOperations(Extended a, Extended b) {
  std::string differing;
  const auto check = [&](bool same, const char* name) {
    if (!same) differing.append(differing.empty() ? "" : ", ").append(name);
  };
  check(sameBits(a + b, add(a, b)), "add");
  check(sameBits(a - b, subtract(a, b)), "subtract");
  check(sameBits(a * b, multiply(a, b)), "multiply");
  check(sameBits(a / b, divide(a, b)), "divide");
  check((a <=> b) == compare(a, b), "compare");
  check((a == b) == (compare(a, b) == 0), "equal");
  check(sameBits(kestrune::roundToIntegral(a), x87::roundToIntegral(a)), "round to integral");
  check(kestrune::roundToInt16(a) == x87::roundToInt16(a), "round to int16");
  check(kestrune::roundToInt64(a) == x87::roundToInt64(a), "round to int64");
  const auto n = static_cast<std::int64_t>(b.significand() >> (b.signExponent() & 63));
  check(sameBits(Extended(n), fromInt64(n)), "from int64");
  const auto negated = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(n));
  check(sameBits(Extended(negated), fromInt64(negated)), "from negative int64");
  check(sameBits(Extended(b.significand()), fromUint64(b.significand())), "from uint64");
  return differing;
}

}  // namespace kestrune::x87
