/*
 * Rounds an Extended to the nearest integer, ties to even, then reads the integer off the
 * significand. Anything outside the type's range, an infinity or a NaN gives the type's lowest
 * value.
 */
#include "numtext/integer_conversion.h"

#include <limits>

namespace kestrune {

namespace {

template <class Integer>
Integer roundToInteger(Extended value) {
  constexpr Integer lowest = std::numeric_limits<Integer>::min();
  // 2^digits is 32768 for int16 and 2^63 for int64: the lowest value's magnitude, one past the
  // largest positive value.
  constexpr auto lowestMagnitude = std::uint64_t{1} << (std::numeric_limits<Integer>::digits);
  const Extended rounded = roundToIntegral(value);
  const int field = rounded.signExponent() & EXTENDED_EXPONENT_MAX;
  if (field == 0) return 0;  // only zeros are left with field 0
  const int exponent = field - EXTENDED_EXPONENT_BIAS;
  // Infinities, NaNs and everything from 2^64 on are out of range.
  if (exponent > 63 || field == EXTENDED_EXPONENT_MAX) return lowest;
  // For int16, 40000.0 gives 40000; that is at least 32768, so it returns -32768.
  const std::uint64_t magnitude = rounded.significand() >> (63 - exponent);
  if (rounded.signBit()) {
    // The negative side may reach lowestMagnitude exactly, so -32768.0 is still returned as
    // -32768.
    if (magnitude > lowestMagnitude) return lowest;
    return static_cast<Integer>(0 - magnitude);
  }
  if (magnitude >= lowestMagnitude) return lowest;
  return static_cast<Integer>(magnitude);
}

}  // namespace

std::int16_t roundToInt16(Extended value) {
  return roundToInteger<std::int16_t>(value);
}

std::int64_t roundToInt64(Extended value) {
  return roundToInteger<std::int64_t>(value);
}

}  // namespace kestrune
