/*
 * Loads the x87 floating-point control word with fldcw on x86 targets; elsewhere it does nothing.
 */
#include "platform/float_control.h"

namespace kestrune::platform {

#if defined(__x86_64__) || defined(__i386__)

void loadFloatControlWord(std::uint16_t controlWord) {
  asm volatile("fldcw %0" : : "m"(controlWord));
}

#else

void loadFloatControlWord(std::uint16_t) {}

#endif

}  // namespace kestrune::platform
