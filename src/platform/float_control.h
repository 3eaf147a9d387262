// The x87 floating-point control word.
#pragma once

#include <cstdint>
#include <limits>

namespace kestrune::platform {

static_assert(std::numeric_limits<long double>::digits == 64,
              "Kestrune carries numbers in the 80-bit x87 extended format");

/// Loads `controlWord` into the x87 FPU control word.
void loadFloatControlWord(std::uint16_t controlWord);
/// The x87 FPU control word now in force.
std::uint16_t floatControlWord();

}  // namespace kestrune::platform
