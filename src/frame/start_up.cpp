#include "frame/start_up.h"

#include <cstdlib>

#include "frame/command_tail.h"
#include "picker/picker_flow.h"
#include "platform/float_control.h"

namespace kestrune {

namespace {

constexpr platform::CursorInfo DEFAULT_CURSOR_SHAPE{10, true};

/// Keeps the console's cursor shape when it reports one; otherwise gives
/// the cursor a visible default shape.
void settleCursorShape(ScreenContext& screen) {
  platform::CursorInfo shape{};
  if (screen.console.getCursorInfo(shape) && shape.size != 0) {
    screen.state.cursorShape = shape;
    return;
  }
  screen.state.cursorShape = DEFAULT_CURSOR_SHAPE;
  screen.console.setCursorInfo(DEFAULT_CURSOR_SHAPE);
}

}  // namespace

int runProgram(ProgramRun& run) {
  settleCursorShape(run.screen);
  run.commandLine.tailStart = findCommandTail(run.commandLine.text, run.commandLine.style);
  platform::loadFloatControlWord(NUMERIC_MODE);
  return runPickerFlow(run);
}

int runProgram(platform::Services& services) {
  ProgramRun run(services);
  return runProgram(run);
}

void startUp(platform::Services& services) {
  ProgramRun run(services);
  const int exitCode = runProgram(run);
  shutDown(services.process, exitCode, run.report.text());
}

void shutDown(platform::Process& process, int exitCode, std::string_view report) {
  process.exitProcessTelling(exitCode, report);
  std::abort();  // a platform whose exit returned has broken its contract
}

}  // namespace kestrune
