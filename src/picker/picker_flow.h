// The program's own sequence of work: the opening screen, the signature
// list, the Enter wait, the menu and the append, then the close-down.
#pragma once

#include <array>
#include <string_view>

#include "console/screen_context.h"
#include "frame/command_tail.h"
#include "frame/run_error.h"
#include "picker/run_report.h"
#include "platform/services.h"
#include "textfile/channels_context.h"

namespace kestrune {

/// Everything one run holds. The start-up builds it; the flow hands each
/// part only what it works on. Nothing of it is global, so every test starts
/// from a clean run.
struct ProgramRun {
  explicit ProgramRun(platform::Services& services)
      : failures(services.process),
        commandLine(commandLineOf(services.commandLine, services.commandLineStyle)),
        screen(services.console, failures),
        channels(services.files, services.process, failures) {}
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  Failures failures;
  CommandLine commandLine;
  ScreenContext screen;
  ChannelsContext channels;
  /// What the run tells on standard error once it has closed down.
  RunReport report;
};

/// The six rows of block letters that open both screens.
inline constexpr std::array<std::string_view, 6> BANNER_ROWS = {
    "     _   __               _                                 ",
    "    | | / /              | |_                               ",
    "    | |/ /    ___   ___  |  _|  _ __   _   _   _ __     ___  ",
    "    |   <    / _ \\ / __| | |   | /__| | | | | | /_ \\   / _ \\ ",
    "    | |\\ \\  |  __/ \\__ \\ | |_  | |    | |_| | | | | | |  __/ ",
    "    |_| \\_\\  \\___| |___/  \\__| |_|     \\__._| |_| |_|  \\___|",
};

inline constexpr std::string_view VERSION_LINE = "              Version 1.00 for Windows (32-bit)";
inline constexpr std::string_view CREDITS_LINE =
    "       Programming & Design by the Kestrune developers";
inline constexpr std::string_view SUPPORT_LINE = "             Support:  https://kestrune.example/";
inline constexpr std::string_view CONTINUE_PROMPT = ".: prEss EntEr tO cOntInUE :.";

/// Runs the program once, start to close-down, and leaves in `run.report`
/// what went wrong that the user can act on. Returns the exit code: 0 when
/// the chosen block was appended whole or none was chosen, else
/// EXIT_NOT_APPENDED.
int runPickerFlow(ProgramRun& run);

/// Returns once a key press gives the single character 13 (Enter, keypad
/// Enter, Ctrl+M). Every other key is used up; keys are polled back to back
/// while any are queued, and the wait sleeps in the OS while none is.
void waitForEnter(ScreenContext& screen);

/// Prints the six banner rows, each followed by a line end.
void drawBanner(ScreenContext& screen);

}  // namespace kestrune
