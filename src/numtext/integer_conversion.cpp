#include "numtext/integer_conversion.h"

#include <cmath>
#include <limits>

namespace kestrune {

namespace {

/// From this magnitude on every Extended is an integer; adding it to a smaller
/// magnitude leaves exactly the rounded integer in the significand.
constexpr Extended TWO_POW_63 = 9223372036854775808.0L;

bool isNan(Extended value) { return value != value; }

template <class Integer>
Integer roundToInteger(Extended value) {
  constexpr Integer lowest = std::numeric_limits<Integer>::min();
  constexpr auto lowestValue = static_cast<Extended>(lowest);
  // -lowest is a power of two, so this bound is exact.
  constexpr Extended aboveHighest = -lowestValue;
  const Extended rounded = roundHalfEven(value);
  if (isNan(rounded) || rounded < lowestValue || rounded >= aboveHighest) return lowest;
  return static_cast<Integer>(rounded);
}

}  // namespace

Extended roundHalfEven(Extended value) {
  const bool negative = std::signbit(value);
  const Extended magnitude = negative ? -value : value;
  if (!(magnitude < TWO_POW_63)) return value;  // already integral, or not a number
  // One addition rounds in the current mode (to nearest, ties to even).
  const Extended rounded = (magnitude + TWO_POW_63) - TWO_POW_63;
  return negative ? -rounded : rounded;
}

std::int16_t roundToInt16(Extended value) { return roundToInteger<std::int16_t>(value); }

std::int64_t roundToInt64(Extended value) { return roundToInteger<std::int64_t>(value); }

}  // namespace kestrune
