// Turning numbers into integers the way the x87 stores them under the
// numeric mode: round to nearest with ties to even, and the type's most
// negative value for anything it cannot hold.
#pragma once

#include <cstdint>

#include "numtext/extended.h"

namespace kestrune {

/// `value` rounded to nearest, ties to even. A rounded value outside
/// -32768..32767, and a NaN, give -32768.
std::int16_t roundToInt16(Extended value);

/// `value` rounded to nearest, ties to even. A rounded value outside the
/// 64-bit range, and a NaN, give the most negative 64-bit value.
std::int64_t roundToInt64(Extended value);

}  // namespace kestrune
