// What the screen operations touch: the console, the state screen output
// keeps between calls, and where failures go. No file state is reachable
// from here.
#pragma once

#include "console/screen_state.h"
#include "frame/run_error.h"
#include "platform/console.h"

namespace kestrune {

struct ScreenContext {
  ScreenContext(platform::Console& screenConsole, Failures& runFailures)
      : console(screenConsole), failures(runFailures) {}
  ScreenContext(const ScreenContext&) = delete;
  ScreenContext& operator=(const ScreenContext&) = delete;

  platform::Console& console;  ///< the screen and the keyboard
  Failures& failures;
  ScreenState state;
};

}  // namespace kestrune
