#include "textfile/file_channels.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <new>
#include <optional>
#include <utility>

#include "frame/run_error.h"

namespace kestrune {

namespace {

using platform::FileHandle;

// An open that another program's hold refuses is tried again this often,
// for about two seconds in all: long enough for another run's append or
// read of the list, short enough that a file held for good fails soon.
inline constexpr std::chrono::milliseconds RETRY_PAUSE{50};
inline constexpr int RETRIES = 40;
inline constexpr std::uint8_t ACCESS_RIGHTS = 0xC0;
inline constexpr std::uint8_t ACCESS_SHARE_CODE = 0x07;

// The RunError of each OS error code the file layer tells apart; every
// other code, 0 among them, gives OTHER_OS_FAILURE.
struct OsErrorMeaning {
  std::uint32_t osError;
  RunError runError;
};
namespace os = platform::os_error;
namespace failure = run_error;
inline constexpr std::array<OsErrorMeaning, 38> OS_ERROR_MEANINGS = {{
    {os::FILE_NOT_FOUND, failure::FILE_NOT_FOUND},
    {os::PATH_NOT_FOUND, failure::PATH_NOT_FOUND},
    {os::TOO_MANY_OPEN_FILES, failure::TOO_MANY_FILES},
    {os::ACCESS_DENIED, failure::PERMISSION_DENIED},
    {os::INVALID_HANDLE, failure::INTERNAL_ERROR},
    {os::ARENA_TRASHED, failure::FATAL_OS_FAILURE},
    {os::NOT_ENOUGH_MEMORY, failure::OUT_OF_MEMORY},
    {os::INVALID_BLOCK, failure::FATAL_OS_FAILURE},
    {os::BAD_ENVIRONMENT, failure::FATAL_OS_FAILURE},
    {os::BAD_FORMAT, failure::INTERNAL_ERROR},
    {os::INVALID_ACCESS, failure::INTERNAL_ERROR},
    {os::INVALID_DATA, failure::INTERNAL_ERROR},
    {os::OUTOFMEMORY, failure::OUT_OF_MEMORY},
    {os::INVALID_DRIVE, failure::DEVICE_UNAVAILABLE},
    {os::NOT_SAME_DEVICE, failure::RENAME_ACROSS_DISKS},
    {os::NO_MORE_FILES, failure::FILE_NOT_FOUND},
    {os::WRITE_PROTECT, failure::PERMISSION_DENIED},
    {os::BAD_UNIT, failure::DEVICE_UNAVAILABLE},
    {os::NOT_READY, failure::DISK_NOT_READY},
    {os::BAD_COMMAND, failure::INTERNAL_ERROR},
    {os::CRC, failure::DISK_MEDIA_ERROR},
    {os::BAD_LENGTH, failure::INTERNAL_ERROR},
    {os::SEEK, failure::DISK_MEDIA_ERROR},
    {os::NOT_DOS_DISK, failure::DISK_MEDIA_ERROR},
    {os::SECTOR_NOT_FOUND, failure::DISK_MEDIA_ERROR},
    {os::OUT_OF_PAPER, failure::DISK_MEDIA_ERROR},
    {os::WRITE_FAULT, failure::DISK_MEDIA_ERROR},
    {os::READ_FAULT, failure::DISK_MEDIA_ERROR},
    {os::GEN_FAILURE, failure::DISK_MEDIA_ERROR},
    {os::SHARING_VIOLATION, failure::PERMISSION_DENIED},
    {os::LOCK_VIOLATION, failure::PERMISSION_DENIED},
    {os::WRONG_DISK, failure::DISK_MEDIA_ERROR},
    {os::FCB_UNAVAILABLE, failure::DISK_MEDIA_ERROR},
    {os::SHARING_BUFFER_EXCEEDED, failure::PERMISSION_DENIED},
    {os::HANDLE_EOF, failure::INPUT_PAST_END},
    {os::HANDLE_DISK_FULL, failure::DISK_FULL},
    {os::INVALID_PARAMETER, failure::BAD_ARGUMENT},
    {os::DISK_FULL, failure::DISK_FULL},
}};

std::uint8_t kindOf(std::uint16_t mode) {
  return static_cast<std::uint8_t>(mode >> 8);
}
std::uint8_t accessOf(std::uint16_t mode) {
  return static_cast<std::uint8_t>(mode & 0xFF);
}

bool isWildcardName(std::string_view osName) {
  return osName.find_first_of("*?") != std::string_view::npos;
}

/// The OS would see such a name only up to its zero byte, which is another
/// file's name.
bool holdsZeroByte(std::string_view osName) {
  return osName.find('\0') != std::string_view::npos;
}

std::uint32_t desiredAccessOf(std::uint8_t access) {
  return static_cast<std::uint32_t>(access & ACCESS_RIGHTS) << 24;
}

std::uint32_t shareModeOf(std::uint8_t access) {
  const std::uint32_t code = access & ACCESS_SHARE_CODE;
  const std::uint32_t asked = code == 0 ? 0 : code - 1;
  // Readers never disturb each other: two runs reading one signature file
  // or list must both get it whole. Writers stay alone.
  const bool onlyReads = (desiredAccessOf(access) & platform::WRITE_ACCESS) == 0;
  return onlyReads ? asked | platform::SHARE_READING : asked;
}

std::uint32_t creationDispositionOf(std::uint8_t kind) {
  return kind == KIND_APPEND ? platform::OPEN_OR_CREATE : platform::OPEN_ONLY_EXISTING;
}

/// The checks that need no OS call, in the order that decides the code.
RunError checkOpenRequest(ChannelsContext& channels, std::string_view osName, std::int16_t number,
                          std::uint8_t kind, std::uint32_t recordLength) {
  if (osName.empty() || isWildcardName(osName)) return run_error::BAD_FILE_NAME;
  if (number < 0) return run_error::BAD_CHANNEL;
  if (recordLength < 1) return run_error::BAD_ARGUMENT;
  // Only input and append are ever requested; other kinds are not provided.
  if (kind != KIND_INPUT && kind != KIND_APPEND) return run_error::BAD_ARGUMENT;
  if (findChannel(channels, number) != nullptr) return run_error::CHANNEL_ALREADY_OPEN;
  // Refused as the OS refuses an invalid name, without asking it.
  if (holdsZeroByte(osName)) return mapOsError(platform::os_error::INVALID_NAME);
  return 0;
}

/// Takes channel `number` out of the table; false when it was not there.
bool removeChannel(ChannelsContext& channels, std::int16_t number) {
  const std::lock_guard<SpinLock> guard(channels.table.tableLock);
  return channels.table.open.erase(number) == 1;
}

/// A new channel `number` in the table, with a zeroed buffer of
/// `recordLength` bytes; nullptr, with nothing left in the table, when there
/// is no memory for it.
FileChannel* enterChannel(ChannelsContext& channels, std::int16_t number,
                          std::uint32_t recordLength) {
  try {
    const std::lock_guard<SpinLock> guard(channels.table.tableLock);
    FileChannel& channel = channels.table.open[number];
    channel.buffer.assign(recordLength, 0);
    return &channel;
  } catch (const std::bad_alloc&) {
    removeChannel(channels, number);
    return nullptr;
  }
}

/// A copy of `name` to hand to the OS; nothing when there is no memory for it.
std::optional<Text> copyName(std::string_view name) {
  try {
    return Text(name);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

/// Reads the first block of a disk input channel.
RunError loadFirstBlock(ChannelsContext& channels, FileChannel& channel) {
  const auto seek = callOs(channels, [&](platform::FileSystem& files) {
    return files.setFilePointer(channel.handle, 0, platform::SEEK_FROM_BEGIN);
  });
  if (seek.failed) return seek.code;
  const auto read = callOs(channels, [&](platform::FileSystem& files) {
    return files.readFile(channel.handle, channel.buffer.data(), channel.recordLength);
  });
  if (read.failed) return read.code;
  channel.fill = read.value;
  return 0;
}

/// Puts an append channel at its file's end. A file that is not a disk file
/// is refused before the seek, which a pipe would fail with a failure of
/// its own.
RunError moveToEnd(ChannelsContext& channels, FileChannel& channel) {
  if (channel.deviceKind != DEVICE_DISK) return run_error::BAD_FILE_MODE;
  const auto seek = callOs(channels, [&](platform::FileSystem& files) {
    return files.setFilePointer(channel.handle, 0, platform::SEEK_FROM_END);
  });
  if (seek.failed) return seek.code;
  channel.position = seek.value;
  return 0;
}

/// The line end of the last CR or LF in `tail` at `reachStart` or behind
/// it; nothing when there is none. A byte before `reachStart` only tells
/// whether an LF right behind it follows a CR.
std::optional<LineEnd> lastLineEndIn(std::string_view tail, std::size_t reachStart) {
  const std::size_t last = tail.find_last_of("\r\n");
  if (last == std::string_view::npos || last < reachStart) return std::nullopt;
  if (tail[last] == '\r' || (last > 0 && tail[last - 1] == '\r')) return LineEnd::crLf;
  return LineEnd::lf;
}

/// Reads back the last LINE_END_REACH bytes of an append channel's file,
/// and the byte before them, for the line end of its last line. Leaves the
/// file pointer wherever the reads end.
RunError readLastLineEnd(ChannelsContext& channels, FileChannel& channel) {
  std::array<char, LINE_END_REACH + 1> tail{};
  const auto length =
      static_cast<std::uint32_t>(std::min<std::uint64_t>(channel.position, tail.size()));
  const auto seek = callOs(channels, [&](platform::FileSystem& files) {
    return files.setFilePointer(channel.handle,
                                static_cast<std::int64_t>(channel.position - length),
                                platform::SEEK_FROM_BEGIN);
  });
  if (seek.failed) return seek.code;
  std::uint32_t filled = 0;
  while (filled < length) {
    const auto read = callOs(channels, [&](platform::FileSystem& files) {
      return files.readFile(channel.handle, tail.data() + filled, length - filled);
    });
    if (read.failed) return read.code;
    if (read.value == 0) break;
    filled += std::min(read.value, length - filled);
  }
  channel.lastLineEnd =
      lastLineEndIn({tail.data(), filled}, length > LINE_END_REACH ? length - LINE_END_REACH : 0);
  return 0;
}

/// Puts an append channel at its file's end, knowing the line end of the
/// file's last line. Any failure fails the open, so no write can land
/// anywhere but at the end.
RunError openAtEnd(ChannelsContext& channels, FileChannel& channel) {
  if (const RunError failure = moveToEnd(channels, channel)) return failure;
  if (channel.position == 0) return 0;
  if (const RunError failure = readLastLineEnd(channels, channel)) return failure;
  return moveToEnd(channels, channel);
}

OsResult<FileHandle> createOnOs(ChannelsContext& channels, const FileChannel& channel,
                                const Text& osName) {
  return callOs(channels, [&](platform::FileSystem& files) {
    return files.createFile(osName.c_str(), desiredAccessOf(channel.access),
                            shareModeOf(channel.access), true, creationDispositionOf(channel.kind),
                            platform::ATTRIBUTES_NORMAL);
  });
}

/// Whether a channel of this run has the file `osName` open, under that
/// name or any other. The table stays locked while the OS compares, which
/// the lock order allows, so no list of handles has to be made.
bool heldByThisRun(ChannelsContext& channels, const Text& osName) {
  const std::lock_guard<SpinLock> guard(channels.table.tableLock);
  for (const auto& entry : channels.table.open) {
    const platform::FileHandle handle = entry.second.handle;
    if (handle == platform::INVALID_FILE_HANDLE) continue;
    const auto same = callOs(channels, [&](platform::FileSystem& files) {
      return files.isSameFile(handle, osName.c_str());
    });
    if (same.value) return true;
  }
  return false;
}

/// A refusal that only another program's hold caused, and that waiting may
/// end. A file this run holds itself would never come free.
bool heldByAnotherProgram(ChannelsContext& channels, const OsResult<FileHandle>& created,
                          const Text& osName) {
  return created.value == platform::INVALID_FILE_HANDLE &&
         created.osError == platform::os_error::SHARING_VIOLATION &&
         !heldByThisRun(channels, osName);
}

/// Creates the OS file, waiting for up to about two seconds while another
/// program holds it.
OsResult<FileHandle> createWaiting(ChannelsContext& channels, const FileChannel& channel,
                                   const Text& osName) {
  auto created = createOnOs(channels, channel, osName);
  for (int retry = 0; retry < RETRIES && heldByAnotherProgram(channels, created, osName); ++retry) {
    channels.process.sleep(RETRY_PAUSE);
    created = createOnOs(channels, channel, osName);
  }
  return created;
}

/// Opens the OS file for a channel already in the table. On failure the
/// handle, if any, is left in `channel.handle` for the caller to close.
RunError openOnOs(ChannelsContext& channels, FileChannel& channel, const Text& osName) {
  const auto created = createWaiting(channels, channel, osName);
  // Success shows in the handle alone: an open that finds an existing file
  // to append to still leaves ALREADY_EXISTS as the last error.
  if (created.value == platform::INVALID_FILE_HANDLE) {
    return created.failed ? created.code : run_error::OTHER_OS_FAILURE;
  }
  channel.handle = created.value;
  channel.deviceKind = DEVICE_DISK;
  const auto type = callOs(
      channels, [&](platform::FileSystem& files) { return files.getFileType(channel.handle); });
  if (type.value != platform::FILE_KIND_DISK) channel.deviceKind = DEVICE_OTHER;

  if (channel.kind == KIND_APPEND) return openAtEnd(channels, channel);
  if (channel.deviceKind != DEVICE_DISK) return 0;
  return loadFirstBlock(channels, channel);
}

/// Undoes a half-built channel: out of the table, its handle closed.
RunError discardChannel(ChannelsContext& channels, std::int16_t number, FileHandle handle) {
  const bool removed = removeChannel(channels, number);
  if (handle != platform::INVALID_FILE_HANDLE) {
    callOs(channels, [&](platform::FileSystem& files) { return files.closeHandle(handle); });
  }
  return removed ? 0 : run_error::TABLE_INCONSISTENT;
}

RunError openChannelLocked(ChannelsContext& channels, std::string_view name, std::int16_t number,
                           std::uint16_t mode, std::uint32_t recordLength) {
  // The whole name goes to the OS, which refuses one too long for it: a
  // cut name would be another file.
  std::optional<Text> osName = copyName(name);
  if (!osName) return run_error::OUT_OF_MEMORY;
  const std::uint8_t kind = kindOf(mode);
  if (kind == KIND_APPEND) recordLength = 1;
  if (const RunError refused = checkOpenRequest(channels, *osName, number, kind, recordLength)) {
    return refused;
  }

  FileChannel* entered = enterChannel(channels, number, recordLength);
  if (entered == nullptr) return run_error::OUT_OF_MEMORY;
  FileChannel& channel = *entered;
  channel.number = number;
  channel.kind = kind;
  channel.access = accessOf(mode);
  channel.recordLength = recordLength;
  channel.handle = platform::INVALID_FILE_HANDLE;
  if (const RunError failed = openOnOs(channels, channel, *osName)) {
    const RunError undone = discardChannel(channels, number, channel.handle);
    return undone != 0 ? undone : failed;
  }
  // Moved, not copied: the open can no longer fail for lack of memory.
  channel.fileName = std::move(*osName);
  return 0;
}

}  // namespace

RunError mapOsError(std::uint32_t osError) {
  for (const OsErrorMeaning& meaning : OS_ERROR_MEANINGS)
    if (meaning.osError == osError) return meaning.runError;
  return run_error::OTHER_OS_FAILURE;
}

FileChannel* findChannel(ChannelsContext& channels, std::int16_t number) {
  const std::lock_guard<SpinLock> guard(channels.table.tableLock);
  const auto found = channels.table.open.find(number);
  return found == channels.table.open.end() ? nullptr : &found->second;
}

FileChannel* findOpenChannel(ChannelsContext& channels, std::int16_t number) {
  FileChannel* channel = findChannel(channels, number);
  if (channel == nullptr) raiseError(channels.failures, run_error::BAD_CHANNEL);
  return channel;
}

void openChannel(ChannelsContext& channels, std::string_view name, std::int16_t number,
                 std::uint16_t mode, std::uint32_t recordLength) {
  RunError failure = 0;
  {
    const std::lock_guard<SpinLock> guard(channels.table.openLock);
    failure = openChannelLocked(channels, name, number, mode, recordLength);
  }
  if (failure != 0) raiseError(channels.failures, failure);
}

std::optional<LineEnd> lastLineEnd(ChannelsContext& channels, std::int16_t number) {
  const FileChannel* channel = findChannel(channels, number);
  if (channel == nullptr || channel->kind != KIND_APPEND) return std::nullopt;
  return channel->lastLineEnd;
}

void closeChannel(ChannelsContext& channels, std::int16_t number) {
  const FileChannel* channel = findChannel(channels, number);
  if (channel == nullptr) return;
  const FileHandle handle = channel->handle;
  if (!removeChannel(channels, number)) {
    raiseError(channels.failures, run_error::TABLE_INCONSISTENT);
    return;
  }
  const auto closed =
      callOs(channels, [&](platform::FileSystem& files) { return files.closeHandle(handle); });
  if (closed.failed) raiseError(channels.failures, closed.code);
}

}  // namespace kestrune
