// The x87 floating-point control word, where the processor has one. The
// program's numbers are computed in software and need no particular mode;
// the word is still set at start-up so that the process runs in the numeric
// mode on every x86 processor.
#pragma once

#include <cstdint>

namespace kestrune::platform {

/// Loads `controlWord` into the x87 FPU control word; does nothing where
/// there is none.
void loadFloatControlWord(std::uint16_t controlWord);

}  // namespace kestrune::platform
