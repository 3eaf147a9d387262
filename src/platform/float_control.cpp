#include "platform/float_control.h"

namespace kestrune::platform {

#if defined(__x86_64__) || defined(__i386__)

bool hasFloatControlWord() {
  return true;
}

void loadFloatControlWord(std::uint16_t controlWord) {
  asm volatile("fldcw %0" : : "m"(controlWord));
}

std::uint16_t floatControlWord() {
  std::uint16_t controlWord = 0;
  asm volatile("fnstcw %0" : "=m"(controlWord));
  return controlWord;
}

#else

bool hasFloatControlWord() {
  return false;
}

void loadFloatControlWord(std::uint16_t) {}

std::uint16_t floatControlWord() {
  return 0;
}

#endif

}  // namespace kestrune::platform
