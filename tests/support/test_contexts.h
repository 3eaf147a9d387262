// One subsystem's context on test doubles: a screen alone, or file
// channels alone.
#pragma once

#include "console/screen_context.h"
#include "frame/run_error.h"
#include "platform/file_system.h"
#include "support/memory_console.h"
#include "support/test_process.h"
#include "textfile/channels_context.h"

namespace kestrune::testing {

/// Thrown when a run looks for a key after its scripted keys are used up.
struct KeysExhausted {};

/// Makes a look at the empty input queue of `console` throw KeysExhausted,
/// so a run whose keys run out ends instead of waiting for ever.
void endWhenKeysRunOut(platform::MemoryConsole& console);

/// A screen alone: an in-memory console of the given size and a process that
/// traps the exit; no file system. A look at an empty input queue throws
/// KeysExhausted.
class TestScreen {
 public:
  TestScreen(int width, int height);

  platform::MemoryConsole console;
  TestProcess process;
  Failures failures{process};
  ScreenContext screen{console, failures};
};

/// File channels alone on `files`, with a process that traps the exit and
/// only counts pauses; no console.
class TestChannels {
 public:
  explicit TestChannels(platform::FileSystem& files) : channels(files, process, failures) {}

  TestProcess process;
  Failures failures{process};
  ChannelsContext channels;
};

}  // namespace kestrune::testing
