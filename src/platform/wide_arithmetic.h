// 64-bit by 64-bit products and 128-bit by 64-bit quotients, for the
// software Extended arithmetic. Compilers with a 128-bit integer type do it
// in one step; the others build it from 32-bit halves.
#pragma once

#include <cstdint>

namespace kestrune::platform {

/// A 128-bit unsigned value as two halves.
struct Wide {
  std::uint64_t high;
  std::uint64_t low;
};

/// The exact 128-bit product a * b.
inline Wide multiplyWide(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 product = static_cast<Unsigned128>(a) * b;
  return {static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product)};
#else
  constexpr std::uint64_t HALF = 0xFFFFFFFFU;
  const std::uint64_t aLow = a & HALF, aHigh = a >> 32;
  const std::uint64_t bLow = b & HALF, bHigh = b >> 32;
  const std::uint64_t lowLow = aLow * bLow;
  const std::uint64_t highLow = aHigh * bLow;
  const std::uint64_t lowHigh = aLow * bHigh;
  const std::uint64_t middle = (lowLow >> 32) + (highLow & HALF) + (lowHigh & HALF);
  return {aHigh * bHigh + (highLow >> 32) + (lowHigh >> 32) + (middle >> 32),
          (middle << 32) | (lowLow & HALF)};
#endif
}

/// A quotient and its remainder.
struct QuotientRemainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

/// (high * 2^64 + low) / divisor. The divisor must have its top bit set and
/// exceed `high`, so the quotient fits 64 bits.
inline QuotientRemainder divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Unsigned128 = unsigned __int128;
  const Unsigned128 dividend = (static_cast<Unsigned128>(high) << 64) | low;
  return {static_cast<std::uint64_t>(dividend / divisor),
          static_cast<std::uint64_t>(dividend % divisor)};
#else
  // Two steps of 32-bit digits (long division with a normalised divisor).
  constexpr std::uint64_t HALF = 0xFFFFFFFFU;
  const std::uint64_t dHigh = divisor >> 32, dLow = divisor & HALF;
  const auto digit = [&](std::uint64_t top, std::uint64_t next32) {
    // (top * 2^32 + next32) / divisor, top < divisor: one 32-bit digit.
    std::uint64_t q = top / dHigh;
    std::uint64_t r = top - q * dHigh;
    while (q > HALF || q * dLow > ((r << 32) | next32)) {
      --q;
      r += dHigh;
      if (r > HALF) break;
    }
    const std::uint64_t rest = (top << 32) + next32 - q * divisor;
    return QuotientRemainder{q, rest};
  };
  const QuotientRemainder first = digit(high, low >> 32);
  const QuotientRemainder second = digit(first.remainder, low & HALF);
  return {(first.quotient << 32) | second.quotient, second.remainder};
#endif
}

}  // namespace kestrune::platform
