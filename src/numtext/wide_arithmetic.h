// 64-bit by 64-bit products and 128-bit by 64-bit quotients, for the
// software Extended arithmetic. Compilers with a 128-bit integer type do it
// in one step; the others build it from 32-bit halves.
#pragma once

#include <cstdint>

namespace kestrune {

/// A 128-bit unsigned value as two halves.
struct UInt128 {
  std::uint64_t high;
  std::uint64_t low;
};

/// A quotient and its remainder.
struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

/// The exact 128-bit product a * b from 32-bit halves.
inline UInt128 multiplyWideByHalves(std::uint64_t a, std::uint64_t b) {
  constexpr std::uint64_t HALF = 0xFFFFFFFFU;
  const std::uint64_t aLow = a & HALF, aHigh = a >> 32;
  const std::uint64_t bLow = b & HALF, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (highLow & HALF) + (lowHigh & HALF);
  return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & HALF)};
}

/// (high * 2^64 + low) / divisor in two 32-bit digits of long division. The
/// divisor must have its top bit set and exceed `high`.
inline QuotientRemainder divideWideByHalves(std::uint64_t high, std::uint64_t low,
                                            std::uint64_t divisor) {
  constexpr std::uint64_t HALF = 0xFFFFFFFFU;
  const std::uint64_t divisorHigh = divisor >> 32, divisorLow = divisor & HALF;
  // One digit of (top * 2^32 + next) / divisor, top < divisor: estimated from
  // the divisor's high half, then corrected (at most twice). The remainder
  // is below the divisor, so computing it modulo 2^64 is exact.
  const auto digit = [&](std::uint64_t top, std::uint64_t next) {
    std::uint64_t q = top / divisorHigh;
    std::uint64_t r = top - q * divisorHigh;
    while (q > HALF || q * divisorLow > ((r << 32) | next)) {
      --q;
      r += divisorHigh;
      if (r > HALF) break;
    }
    return QuotientRemainder{q, (top << 32) + next - q * divisor};
  };
  const QuotientRemainder first = digit(high, low >> 32);
  const QuotientRemainder second = digit(first.remainder, low & HALF);
  return {(first.quotient << 32) | second.quotient, second.remainder};
}

/// The exact 128-bit product a * b.
inline UInt128 multiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  return multiplyWideByHalves(a, b);
#endif
}

/// (high * 2^64 + low) / divisor. The divisor must have its top bit set and
/// exceed `high`, so the quotient fits 64 bits.
inline QuotientRemainder divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 dividend = (static_cast<Unsigned128>(high) << 64) | low;
  return {static_cast<std::uint64_t>(dividend / divisor),
          static_cast<std::uint64_t>(dividend % divisor)};
#else
  return divideWideByHalves(high, low, divisor);
#endif
}

}  // namespace kestrune
