// Reading back the x87 floating-point control word that start-up loads.
#pragma once

#include <cstdint>

namespace kestrune::testing {

/// True where the processor has an x87 control word.
bool hasFloatControlWord();
/// The x87 FPU control word now in force; 0 where there is none.
std::uint16_t floatControlWord();

}  // namespace kestrune::testing
