// Everything one run of the program holds: the platform it talks to, the
// screen state, the open channels, the last failure and the command line.
// Nothing of it is global, so every test starts from a clean run.
#pragma once

#include <cstddef>
#include <new>
#include <string>

#include "console/screen_state.h"
#include "frame/basic_types.h"
#include "platform/services.h"
#include "textfile/channel_table.h"

namespace kestrune {

struct Runtime {
  explicit Runtime(platform::Services& services)
      : console(services.console),
        files(services.files),
        process(services.process),
        commandLine(copyOrEmpty(services.commandLine)),
        commandLineStyle(services.commandLineStyle) {}

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  platform::Console& console;  ///< the screen and the keyboard
  platform::FileSystem& files;
  platform::Process& process;
  ScreenState screen;
  ChannelTable channels;
  RunError runError = 0;
  std::string commandLine;
  platform::CommandLineStyle commandLineStyle;
  std::size_t commandTailStart = 0;  ///< where the target path begins in commandLine

 private:
  /// A command line that cannot be copied names no target at all.
  static std::string copyOrEmpty(const std::string& text) noexcept {
    try {
      return text;
    } catch (const std::bad_alloc&) {
      return {};
    }
  }
};

}  // namespace kestrune
