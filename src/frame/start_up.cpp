#include "frame/start_up.h"

#include <cstdlib>

#include "frame/command_tail.h"
#include "frame/runtime.h"
#include "picker/picker_flow.h"
#include "platform/float_control.h"

namespace kestrune {

namespace {

constexpr platform::CursorInfo DEFAULT_CURSOR_SHAPE{10, true};

/// Keeps the console's cursor shape when it reports one; otherwise gives
/// the cursor a visible default shape.
void settleCursorShape(Runtime& rt) {
  platform::CursorInfo shape{};
  if (rt.console.getCursorInfo(shape) && shape.size != 0) {
    rt.screen.cursorShape = shape;
    return;
  }
  rt.screen.cursorShape = DEFAULT_CURSOR_SHAPE;
  rt.console.setCursorInfo(DEFAULT_CURSOR_SHAPE);
}

void prepareRun(Runtime& rt) {
  settleCursorShape(rt);
  rt.commandTailStart = findCommandTail(rt.commandLine, rt.commandLineStyle);
  platform::loadFloatControlWord(NUMERIC_MODE);
}

}  // namespace

int runProgram(platform::Services& services) {
  Runtime rt(services);
  prepareRun(rt);
  return runPickerFlow(rt);
}

void startUp(platform::Services& services) {
  Runtime rt(services);
  prepareRun(rt);
  shutDown(rt, runPickerFlow(rt));
}

void shutDown(Runtime& rt, int exitCode) {
  rt.process.exitProcess(exitCode);
  std::abort();  // a platform whose exit returned has broken its contract
}

}  // namespace kestrune
