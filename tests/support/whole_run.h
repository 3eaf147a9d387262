// One whole run's platform and state on test doubles.
#pragma once

#include <string>
#include <string_view>

#include "picker/picker_flow.h"
#include "platform/file_system.h"
#include "platform/services.h"
#include "support/memory_console.h"
#include "support/refusing_file_system.h"
#include "support/test_contexts.h"
#include "support/test_process.h"

namespace kestrune::testing {

/// The block a run appends for a signature whose lines, as copied, are
/// `signatureLines` (each ended by CR LF): the separator, those lines, the
/// blank line and the tagline.
std::string blockOf(std::string_view signatureLines);

/// `bytes` with each CR LF made a lone LF: a block as appended to a file
/// whose lines end in LF (the lines copied hold no CR of their own).
std::string withLf(std::string bytes);

/// One whole run's platform on an in-memory console of the given size, on
/// `files` (a file system that refuses everything when none is given).
/// A look at an empty input queue throws KeysExhausted, so a run whose keys
/// run out ends instead of waiting for ever.
class TestPlatform {
 public:
  TestPlatform(int width, int height, platform::FileSystem* files = nullptr,
               std::string commandLine = "kestrune",
               platform::CommandLineStyle style = platform::CommandLineStyle::windows);

  /// Runs the program on `services` as the process does, start-up to exit,
  /// and returns its exit code; what it told on standard error at its end
  /// is then in `process.standardError`.
  int runToExit();

  platform::MemoryConsole console;
  TestProcess process;
  RefusingFileSystem refusingFiles;
  platform::Services services;
  ProgramRun run;
};

}  // namespace kestrune::testing
