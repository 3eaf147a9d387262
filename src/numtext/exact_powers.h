// The powers of ten that an Extended holds exactly, taken apart for integer
// arithmetic: up to them a scaling's products are exact, so one product or
// quotient with one rounding gives the scaled value. The integer powers of
// ten that cut numbers into digits are read off the same table.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "numtext/extended.h"
#include "numtext/wide_arithmetic.h"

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

/// 10^0 to 10^LARGEST_EXACT_POWER, made from 5^k: 10^k = 5^k * 2^k.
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

/// 10^0 to 10^LARGEST_INTEGER_POWER as integers, read off EXACT_POWERS: for
/// these the significand holds the whole power, shifted up to its top bit.
inline constexpr std::array<std::uint64_t, LARGEST_INTEGER_POWER + 1> INTEGER_POWERS = [] {
  std::array<std::uint64_t, LARGEST_INTEGER_POWER + 1> powers{};
  for (std::size_t k = 0; k < powers.size(); ++k)
    powers[k] = EXACT_POWERS[k].significand >> (63 - EXACT_POWERS[k].exponent);
  return powers;
}();
static_assert(INTEGER_POWERS[1] == 10 &&
              INTEGER_POWERS[LARGEST_INTEGER_POWER] == 10'000'000'000'000'000'000U);

/// A positive finite value taken apart: significand * 2^(exponent - 63),
/// the significand's top bit set.
struct PositiveValue {
  std::uint64_t significand;
  int exponent;
};

/// A 64-bit significand with the bits below it: the top bit of `below` is
/// worth half a unit of the last place, and `below` is non-zero when
/// anything at all lies below (it is sticky). Rounded to nearest, ties to
/// even, as every Extended operation rounds a normal result.
constexpr PositiveValue roundedToNearest(std::uint64_t significand, std::uint64_t below,
                                         int exponent) {
  constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;
  const bool above = (below & TOP_BIT) != 0;
  if (above && ((below << 1) != 0 || (significand & 1) != 0) && ++significand == 0) {
    significand = TOP_BIT;
    ++exponent;
  }
  return {significand, exponent};
}

/// x * 10^k rounded once, for 0 <= k <= LARGEST_EXACT_POWER.
inline PositiveValue multipliedByExactPower(PositiveValue x, int k) {
  if (k == 0) return x;
  const ExactPower& power = EXACT_POWERS[static_cast<std::size_t>(k)];
  const UInt128 product = multiplyWide(x.significand, power.significand);
  const int exponent = x.exponent + power.exponent;
  if ((product.high >> 63) != 0) return roundedToNearest(product.high, product.low, exponent + 1);
  return roundedToNearest((product.high << 1) | (product.low >> 63), product.low << 1, exponent);
}

/// (high * 2^64 + low) / d with high < d, through d's reciprocal: two
/// products and at most two corrections (division by invariant integers).
inline QuotientRemainder divideByInvariant(std::uint64_t high, std::uint64_t low,
                                           const ExactPower& d) {
  const UInt128 product = multiplyWide(d.reciprocal, high);
  const std::uint64_t productLow = product.low + low;
  std::uint64_t quotient = product.high + high + (productLow < product.low ? 1 : 0) + 1;
  std::uint64_t remainder = low - quotient * d.significand;
  if (remainder > productLow) {
    --quotient;
    remainder += d.significand;
  }
  if (remainder >= d.significand) {
    ++quotient;
    remainder -= d.significand;
  }
  return {quotient, remainder};
}

/// x / 10^k rounded once, for 0 < k <= LARGEST_EXACT_POWER: the 64-bit
/// quotient, then the remainder against half the divisor.
inline PositiveValue dividedByExactPower(PositiveValue x, int k) {
  constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;
  const ExactPower& divisor = EXACT_POWERS[static_cast<std::size_t>(k)];
  int exponent = x.exponent - divisor.exponent;
  QuotientRemainder q{};
  if (x.significand >= divisor.significand) {
    q = divideByInvariant(x.significand >> 1, x.significand << 63, divisor);
  } else {
    q = divideByInvariant(x.significand, 0, divisor);
    --exponent;
  }
  std::uint64_t below = 0;
  if (q.remainder != 0) {
    const std::uint64_t rest = divisor.significand - q.remainder;
    below = q.remainder > rest ? TOP_BIT | 1 : q.remainder == rest ? TOP_BIT : 1;
  }
  return roundedToNearest(q.quotient, below, exponent);
}

}  // namespace kestrune
