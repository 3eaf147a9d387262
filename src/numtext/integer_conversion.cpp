#include "numtext/integer_conversion.h"

#include <limits>

namespace kestrune {

namespace {

template <class Integer>
Integer roundToInteger(Extended value) {
  constexpr Integer lowest = std::numeric_limits<Integer>::min();
  constexpr auto lowestValue = static_cast<Extended>(lowest);
  // -lowest is a power of two, so this bound is exact.
  constexpr Extended aboveHighest = -lowestValue;
  const Extended rounded = roundHalfEven(value);
  // Written so that a NaN fails the test too.
  if (!(rounded >= lowestValue && rounded < aboveHighest)) return lowest;
  return static_cast<Integer>(rounded);
}

}  // namespace

std::int16_t roundToInt16(Extended value) {
  return roundToInteger<std::int16_t>(value);
}

std::int64_t roundToInt64(Extended value) {
  return roundToInteger<std::int64_t>(value);
}

}  // namespace kestrune
