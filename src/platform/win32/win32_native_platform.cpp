// Windows only: the platform of a run on the Win32 console.
#include <memory>
#include <string_view>
#include <utility>

#include "platform/native.h"
#include "platform/win32/console_setup.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_file_system.h"
#include "platform/win32/win32_process.h"

namespace kestrune::platform {

namespace {

/// Without a console input the Enter wait could never end, so the run ends
/// before anything is changed or opened.
[[noreturn]] void failWithoutKeyboard(win32::ConsoleHandles& handles) {
  Win32Process process(handles.keyboard, handles.stdErr);
  process.exitProcessTelling(EXIT_FATAL, NO_CONSOLE_MESSAGE);
}

// Fields are built in the order they are declared. handles_ comes first, because console_ and
// process_ read it and process_ keeps a reference to handles_.keyboard. services_ comes last,
// because it refers to the three before it. Reordering the fields would hand out members that are
// not yet built.
class Win32Platform final : public NativePlatform {
 public:
  // The initializers read handles_, never the parameter, which is empty once moved from.
  Win32Platform(win32::ConsoleHandles handles, NativeCommandLine commandLine)
      : handles_(std::move(handles)),
        console_(Win32ConsoleHandles{handles_.screen, handles_.keyboard.get(), handles_.stdOut}),
        process_(handles_.keyboard, handles_.stdErr),
        services_{console_, files_, process_, std::move(commandLine.text), commandLine.style} {}

  Services& services() override { return services_; }

 private:
  win32::ConsoleHandles handles_;
  Win32Console console_;
  Win32FileSystem files_;
  Win32Process process_;
  Services services_;
};

}  // namespace

NativeCommandLine nativeCommandLine(int /*argc*/, char** /*argv*/) {
  // argc and argv go unused; the whole command line comes as one string, to be split by Windows
  // rules.
  return {::GetCommandLineA(), CommandLineStyle::windows};
}

bool writeStandardOutput(std::string_view lines) {
  return writeLinesWithCrLf(::GetStdHandle(STD_OUTPUT_HANDLE), lines);
}

bool writeStandardError(std::string_view lines) {
  return writeLinesWithCrLf(::GetStdHandle(STD_ERROR_HANDLE), lines);
}

std::unique_ptr<NativePlatform> openNativePlatform(NativeCommandLine commandLine) {
  win32::ConsoleHandles handles = win32::takeConsoleHandles();
  // Checked before setConsoleModes, so a run without a keyboard leaves the console modes as it
  // found them.
  if (!handles.keyboard.valid()) failWithoutKeyboard(handles);
  win32::setConsoleModes(handles);
  return std::make_unique<Win32Platform>(std::move(handles), std::move(commandLine));
}

}  // namespace kestrune::platform
