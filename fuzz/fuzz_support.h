// What the fuzz targets share: the check that stops the fuzzer. Their test
// doubles come from the test-support library.
#pragma once

#include "support/test_process.h"

namespace kestrune::fuzz {

/// A broken property is a finding: the fuzzer stops and keeps the input.
inline void require(bool condition) {
  if (!condition) __builtin_trap();
}

/// Runs `body`; a process end inside it is a finding, as no target expects
/// one.
template <class Body>
void requireNoExit(Body&& body) {
  try {
    body();
  } catch (const testing::ProcessExited&) {
    require(false);
  }
}

}  // namespace kestrune::fuzz
