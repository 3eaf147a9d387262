// The failure model: a failing operation records its code and returns its
// neutral result; only the fatal codes end the process.
#pragma once

#include <cstdint>

#include "frame/basic_types.h"
#include "platform/process.h"

namespace kestrune {

/// Codes from this one on end the process at once.
inline constexpr std::uint8_t FATAL_FROM = 241;
/// The exit code of a fatal failure.
using platform::EXIT_FATAL;
/// The exit code of a run that ended normally but did not append the block
/// the user chose, or not all of it.
inline constexpr int EXIT_NOT_APPENDED = 1;

/// The failure codes the program records, by what they mean.
namespace run_error {
inline constexpr RunError BAD_ARGUMENT = 5;
inline constexpr RunError OUT_OF_MEMORY = 7;
inline constexpr RunError BAD_SUBSCRIPT = 9;    ///< a table asked for with a negative count
inline constexpr RunError BAD_CHANNEL = 52;     ///< not open, or a negative number
inline constexpr RunError FILE_NOT_FOUND = 53;  ///< also: the end-of-file test on no channel
inline constexpr RunError BAD_FILE_MODE = 54;   ///< wrong kind of channel, or no disk file
inline constexpr RunError CHANNEL_ALREADY_OPEN = 55;
inline constexpr RunError DEVICE_FULL = 57;
inline constexpr RunError DISK_FULL = 61;
inline constexpr RunError INPUT_PAST_END = 62;
inline constexpr RunError BAD_FILE_NAME = 64;
inline constexpr RunError INTERNAL_ERROR = 51;  ///< also what a code of 0 records
inline constexpr RunError TOO_MANY_FILES = 67;
inline constexpr RunError DEVICE_UNAVAILABLE = 68;
inline constexpr RunError DISK_NOT_READY = 71;
inline constexpr RunError DISK_MEDIA_ERROR = 72;
inline constexpr RunError RENAME_ACROSS_DISKS = 74;
inline constexpr RunError PERMISSION_DENIED = 70;  ///< also: a file still held by another program
inline constexpr RunError PATH_NOT_FOUND = 76;
inline constexpr RunError OTHER_OS_FAILURE = 75;
inline constexpr RunError FATAL_OS_FAILURE = 241;    ///< fatal
inline constexpr RunError TABLE_INCONSISTENT = 242;  ///< fatal
}  // namespace run_error

/// Where a run's failures go: the last RunError, and the process that a
/// fatal one ends.
struct Failures {
  explicit Failures(platform::Process& endingProcess) : process(endingProcess) {}
  Failures(const Failures&) = delete;
  Failures& operator=(const Failures&) = delete;

  platform::Process& process;
  RunError runError = 0;
  /// How many failures were recorded so far, so a caller can tell whether a
  /// step failed even when the code is the one recorded before it.
  std::uint64_t recorded = 0;
};

/// Records `code` (0 counts as INTERNAL_ERROR) as the run's RunError. Returns for codes
/// below FATAL_FROM; for the others the process ends with EXIT_FATAL.
void raiseError(Failures& failures, std::uint8_t code);

/// Runs `step` and returns the last RunError it recorded; 0 when it
/// recorded none.
template <typename Step>
RunError failureOf(Failures& failures, Step&& step) {
  const std::uint64_t before = failures.recorded;
  step();
  return failures.recorded == before ? RunError{0} : failures.runError;
}

}  // namespace kestrune
