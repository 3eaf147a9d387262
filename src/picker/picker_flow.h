// The program's own sequence of work: the opening screen, the signature
// list, the Enter wait, the menu and the append, then the close-down.
#pragma once

#include <array>
#include <string_view>

namespace kestrune {

struct Runtime;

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

/// Runs the program once, start to close-down. Returns the exit code, 0.
int runPickerFlow(Runtime& rt);

/// Returns once a key press gives the single character 13 (Enter, keypad
/// Enter, Ctrl+M). Every other key is used up; keys are polled back to back
/// while any are queued, and the wait sleeps in the OS while none is.
void waitForEnter(Runtime& rt);

/// Prints the six banner rows, each followed by a line end.
void drawBanner(Runtime& rt);

}  // namespace kestrune
