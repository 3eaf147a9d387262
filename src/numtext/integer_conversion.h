// Turning numbers into integers the way the floating-point unit stores them:
// round to nearest with ties to even, and the type's most negative value for
// anything it cannot hold.
#pragma once

#include <cstdint>

#include "frame/basic_types.h"

namespace kestrune {

/// The integral value nearest to `value`, ties to even; the sign of a zero
/// result follows `value`. Infinities and NaNs come back unchanged.
inline Extended roundHalfEven(Extended value) {
  // From 2^63 on every Extended is an integer. Below it, adding 2^63 to the
  // magnitude leaves exactly the rounded integer in the significand: one
  // addition, rounded in the FPU's mode (to nearest, ties to even).
  constexpr Extended TWO_POW_63 = 9223372036854775808.0L;
  const bool negative = value < 0;
  const Extended magnitude = negative ? -value : value;
  if (!(magnitude < TWO_POW_63) || magnitude == 0) return value;
  const Extended rounded = (magnitude + TWO_POW_63) - TWO_POW_63;
  return negative ? -rounded : rounded;
}

/// `value` rounded to nearest, ties to even. A rounded value outside
/// -32768..32767, and a NaN, give -32768.
std::int16_t roundToInt16(Extended value);

/// `value` rounded to nearest, ties to even. A rounded value outside the
/// 64-bit range, and a NaN, give the most negative 64-bit value.
std::int64_t roundToInt64(Extended value);

}  // namespace kestrune
