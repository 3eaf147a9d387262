// The failure model: a failing operation records its code and returns its
// neutral result; only the fatal codes end the process.
#pragma once

#include <cstdint>

namespace kestrune {

struct Runtime;

/// Codes from this one on end the process at once.
inline constexpr std::uint8_t FATAL_FROM = 241;
/// The exit code of a fatal failure.
inline constexpr int EXIT_FATAL = 255;

/// Records `code` (0 counts as 51) as the run's RunError. Returns for codes
/// below FATAL_FROM; for the others the process ends with EXIT_FATAL.
void raiseError(Runtime& runtime, std::uint8_t code);

}  // namespace kestrune
