// The value types every subsystem shares.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

namespace kestrune {

/// A byte string: any byte may occur, nothing is translated, and two texts
/// are equal when they hold the same bytes.
using Text = std::string;

/// The 80-bit x87 extended value in which numbers are parsed, carried and
/// formatted.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the 80-bit x87 format with a 64-bit significand");

/// The code of the most recent failure; 0 for none.
using RunError = std::uint8_t;

}  // namespace kestrune
