// Opening and closing files on numbered channels, and the two rules every
// file operation shares: how one OS call is made and judged (callOs), and
// how an OS error code becomes a RunError (mapOsError).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>
#include <type_traits>

#include "textfile/channel_table.h"
#include "textfile/channels_context.h"

namespace kestrune {

/// Read an existing file from its start; shared with other readers only.
inline constexpr std::uint16_t MODE_INPUT = 0x01A1;
/// Read and write, create the file if missing, write at its end; no sharing.
inline constexpr std::uint16_t MODE_APPEND = 0x08E1;

/// How far back from its end an append open looks for the file's last line
/// end: far enough for any line a person writes, and one read of the file.
inline constexpr std::uint32_t LINE_END_REACH = 4096;

/// Opens the file `name` (all of it, never cut) on channel `number` in
/// `mode` (MODE_INPUT or MODE_APPEND), with a read buffer of `recordLength`
/// bytes (always 1 for appending). An input channel holds the file's first
/// block afterwards; an append channel stands at the file's end, and knows
/// the line end of the file's last line when its last LINE_END_REACH bytes
/// hold one (lastLineEnd). A file
/// that another program holds is waited for, for up to about two seconds
/// (pauses through the platform's process); one that this run holds on
/// another channel is refused at once. Input opens share the file with other
/// readers, of this run or another; append opens share it with nobody. On failure records the
/// RunError, leaves the number not open and leaves no OS handle behind: BAD_FILE_NAME for an empty
/// name or one with '*' or '?', BAD_CHANNEL for a negative number, BAD_ARGUMENT for record length
/// 0 or an unknown mode, CHANNEL_ALREADY_OPEN (that channel untouched), OTHER_OS_FAILURE for a
/// name holding a zero byte (without an OS call) or one too long for the OS, BAD_FILE_MODE for
/// append on a file that is not a disk file, or the mapped OS failure (PERMISSION_DENIED for a
/// file still held after the wait).
void openChannel(ChannelsContext& channels, std::string_view name, std::int16_t number,
                 std::uint16_t mode, std::uint32_t recordLength);

/// The line end of the last line of the file open for appending on channel
/// `number`, as the open found it in the file's last LINE_END_REACH bytes:
/// `lf` for a lone LF, `crLf` for CR LF or a lone CR. Nothing when those
/// bytes hold no line end (an empty file, or one unended line), or when the
/// channel is not open for appending. Records nothing.
std::optional<LineEnd> lastLineEnd(ChannelsContext& channels, std::int16_t number);

/// Closes channel `number`; a number that is not open is left alone without
/// a failure. A failing close records its mapped code; the number is free
/// afterwards either way.
void closeChannel(ChannelsContext& channels, std::int16_t number);

/// The open channel `number`, or nullptr when it is not open (the callers
/// decide which code that records; BAD_CHANNEL unless they say otherwise). The
/// channel stays valid until it is closed.
FileChannel* findChannel(ChannelsContext& channels, std::int16_t number);

/// The open channel `number`; nullptr, with BAD_CHANNEL recorded, when it
/// is not open.
FileChannel* findOpenChannel(ChannelsContext& channels, std::int16_t number);

/// The RunError of an OS error code: codes 1 to 39 by table,
/// os_error::INVALID_PARAMETER gives BAD_ARGUMENT, os_error::DISK_FULL gives
/// DISK_FULL, everything else OTHER_OS_FAILURE. The heap failures (codes 7,
/// 9 and 10) give the fatal FATAL_OS_FAILURE.
RunError mapOsError(std::uint32_t osError);

/// What one OS file call gave: its own result, whether the last-error value
/// after it was nonzero, and then that value and its RunError.
template <typename Value>
struct OsResult {
  Value value;
  bool failed = false;
  std::uint32_t osError = 0;
  RunError code = 0;  ///< mapOsError(osError) when failed, else 0
};

/// Makes the one OS file call `call(channels.fileSystem)` under the OS-call lock, with
/// critical-error boxes off and the last-error value cleared before and read
/// after it. A nonzero last-error value means failure whatever the call
/// returned.
template <typename Call>
auto callOs(ChannelsContext& channels, Call&& call)
    -> OsResult<std::invoke_result_t<Call&, platform::FileSystem&>> {
  const std::lock_guard<SpinLock> guard(channels.table.osCallLock);
  platform::FileSystem& files = channels.fileSystem;
  const std::uint32_t previousMode = files.setErrorMode(platform::ERROR_MODE_NO_CRITICAL_BOX |
                                                        platform::ERROR_MODE_NO_OPEN_FILE_BOX);
  files.setLastError(platform::os_error::SUCCESS);
  OsResult<std::invoke_result_t<Call&, platform::FileSystem&>> result{call(files)};
  result.osError = files.getLastError();
  files.setErrorMode(previousMode);
  result.failed = result.osError != platform::os_error::SUCCESS;
  if (result.failed) result.code = mapOsError(result.osError);
  return result;
}

}  // namespace kestrune
