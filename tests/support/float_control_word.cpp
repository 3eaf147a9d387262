/*
 * On x86 it reads the x87 control word into memory with fnstcw. On every other processor it
 * reports that there is none and answers 0.
 */
#include "support/float_control_word.h"

namespace kestrune::testing {

#if defined(__x86_64__) || defined(__i386__)

bool hasFloatControlWord() {
  return true;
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

std::uint16_t floatControlWord() {
  return 0;
}

#endif

}  // namespace kestrune::testing
