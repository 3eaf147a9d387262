// The value types every subsystem shares.
#pragma once

#include <cstdint>
#include <string>

namespace kestrune {

/// A byte string: any byte may occur, nothing is translated, and two texts
/// are equal when they hold the same bytes.
using Text = std::string;

/// The code of the most recent failure; 0 for none.
using RunError = std::uint8_t;

}  // namespace kestrune
