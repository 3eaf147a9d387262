// Start-up and shutdown around the picker flow.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/services.h"

namespace kestrune {

/// The floating-point control word of every run: all exceptions masked,
/// 64-bit precision, rounding to nearest with ties to even.
inline constexpr std::uint16_t NUMERIC_MODE = 0x133F;

struct ProgramRun;

/// Settles the cursor shape, finds the command tail, loads NUMERIC_MODE and
/// runs the picker flow once. Returns the flow's exit code and leaves in
/// `run.report` what the run tells on standard error; a fatal failure ends
/// the process through the platform instead.
int runProgram(ProgramRun& run);

/// runProgram on a run of its own; what it would tell on standard error is
/// dropped.
int runProgram(platform::Services& services);

/// The process entry after the platform is set up: runs the program and
/// ends the process with its exit code, telling on standard error what
/// went wrong.
[[noreturn]] void startUp(platform::Services& services);

/// Ends the process with `exitCode`; once the terminal is put back,
/// `report` (lines ending in LF, often none) goes to standard error.
[[noreturn]] void shutDown(platform::Process& process, int exitCode, std::string_view report);

}  // namespace kestrune
