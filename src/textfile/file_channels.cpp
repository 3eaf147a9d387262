#include "textfile/file_channels.h"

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

// RunErrors of the OS error codes 0 to 39; 0 is no failure and gives OTHER_OS_FAILURE
// like any code the table does not name.
inline constexpr std::array<RunError, 40> LOW_OS_ERRORS = {
    75,                                         // 0
    75, 53, 76, 67, 70, 51, 241, 7,  241, 241,  // 1-10
    51, 51, 51, 7,  68, 75, 74,  53, 70,  68,   // 11-20
    71, 51, 72, 51, 72, 72, 72,  72, 72,  72,   // 21-30
    72, 70, 70, 72, 72, 70, 75,  62, 61,        // 31-39
};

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
RunError checkOpenRequest(Runtime& rt, std::string_view osName, std::int16_t number,
                          std::uint8_t kind, std::uint32_t recordLength) {
  if (osName.empty() || isWildcardName(osName)) return run_error::BAD_FILE_NAME;
  if (number < 0) return run_error::BAD_CHANNEL;
  if (recordLength < 1) return run_error::BAD_ARGUMENT;
  // Only input and append are ever requested; other kinds are not provided.
  if (kind != KIND_INPUT && kind != KIND_APPEND) return run_error::BAD_ARGUMENT;
  if (findChannel(rt, number) != nullptr) return run_error::CHANNEL_ALREADY_OPEN;
  // Refused as the OS refuses an invalid name, without asking it.
  if (holdsZeroByte(osName)) return mapOsError(platform::os_error::INVALID_NAME);
  return 0;
}

/// Takes channel `number` out of the table; false when it was not there.
bool removeChannel(Runtime& rt, std::int16_t number) {
  const std::lock_guard<SpinLock> guard(rt.channels.tableLock);
  return rt.channels.open.erase(number) == 1;
}

/// A new channel `number` in the table, with a zeroed buffer of
/// `recordLength` bytes; nullptr, with nothing left in the table, when there
/// is no memory for it.
FileChannel* enterChannel(Runtime& rt, std::int16_t number, std::uint32_t recordLength) {
  try {
    const std::lock_guard<SpinLock> guard(rt.channels.tableLock);
    FileChannel& channel = rt.channels.open[number];
    channel.buffer.assign(recordLength, 0);
    return &channel;
  } catch (const std::bad_alloc&) {
    removeChannel(rt, number);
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
RunError loadFirstBlock(Runtime& rt, FileChannel& channel) {
  const auto seek = callOs(rt, [&](platform::FileSystem& files) {
    return files.setFilePointer(channel.handle, 0, platform::SEEK_FROM_BEGIN);
  });
  if (seek.failed) return seek.code;
  const auto read = callOs(rt, [&](platform::FileSystem& files) {
    return files.readFile(channel.handle, channel.buffer.data(), channel.recordLength);
  });
  if (read.failed) return read.code;
  channel.fill = read.value;
  return 0;
}

/// Puts an append channel at its file's end.
RunError moveToEnd(Runtime& rt, FileChannel& channel) {
  const auto seek = callOs(rt, [&](platform::FileSystem& files) {
    return files.setFilePointer(channel.handle, 0, platform::SEEK_FROM_END);
  });
  if (seek.failed) return seek.code;
  if (channel.deviceKind != DEVICE_DISK) return run_error::BAD_FILE_MODE;
  channel.position = seek.value;
  return 0;
}

OsResult<FileHandle> createOnOs(Runtime& rt, const FileChannel& channel, const Text& osName) {
  return callOs(rt, [&](platform::FileSystem& files) {
    return files.createFile(osName.c_str(), desiredAccessOf(channel.access),
                            shareModeOf(channel.access), true, creationDispositionOf(channel.kind),
                            platform::ATTRIBUTES_NORMAL);
  });
}

/// Whether a channel of this run has the file `osName` open, under that
/// name or any other. The table stays locked while the OS compares, which
/// the lock order allows, so no list of handles has to be made.
bool heldByThisRun(Runtime& rt, const Text& osName) {
  const std::lock_guard<SpinLock> guard(rt.channels.tableLock);
  for (const auto& entry : rt.channels.open) {
    const platform::FileHandle handle = entry.second.handle;
    if (handle == platform::INVALID_FILE_HANDLE) continue;
    const auto same = callOs(
        rt, [&](platform::FileSystem& files) { return files.isSameFile(handle, osName.c_str()); });
    if (same.value) return true;
  }
  return false;
}

/// A refusal that only another program's hold caused, and that waiting may
/// end. A file this run holds itself would never come free.
bool heldByAnotherProgram(Runtime& rt, const OsResult<FileHandle>& created, const Text& osName) {
  return created.value == platform::INVALID_FILE_HANDLE &&
         created.osError == platform::os_error::SHARING_VIOLATION && !heldByThisRun(rt, osName);
}

/// Creates the OS file, waiting for up to about two seconds while another
/// program holds it.
OsResult<FileHandle> createWaiting(Runtime& rt, const FileChannel& channel, const Text& osName) {
  auto created = createOnOs(rt, channel, osName);
  for (int retry = 0; retry < RETRIES && heldByAnotherProgram(rt, created, osName); ++retry) {
    rt.process.sleep(RETRY_PAUSE);
    created = createOnOs(rt, channel, osName);
  }
  return created;
}

/// Opens the OS file for a channel already in the table. On failure the
/// handle, if any, is left in `channel.handle` for the caller to close.
RunError openOnOs(Runtime& rt, FileChannel& channel, const Text& osName) {
  const auto created = createWaiting(rt, channel, osName);
  // Success shows in the handle alone: an open that finds an existing file
  // to append to still leaves ALREADY_EXISTS as the last error.
  if (created.value == platform::INVALID_FILE_HANDLE) {
    return created.failed ? created.code : run_error::OTHER_OS_FAILURE;
  }
  channel.handle = created.value;
  channel.deviceKind = DEVICE_DISK;
  const auto type =
      callOs(rt, [&](platform::FileSystem& files) { return files.getFileType(channel.handle); });
  if (type.value != platform::FILE_KIND_DISK) channel.deviceKind = DEVICE_OTHER;

  if (channel.kind == KIND_APPEND) return moveToEnd(rt, channel);
  if (channel.deviceKind != DEVICE_DISK) return 0;
  return loadFirstBlock(rt, channel);
}

/// Undoes a half-built channel: out of the table, its handle closed.
RunError discardChannel(Runtime& rt, std::int16_t number, FileHandle handle) {
  const bool removed = removeChannel(rt, number);
  if (handle != platform::INVALID_FILE_HANDLE) {
    callOs(rt, [&](platform::FileSystem& files) { return files.closeHandle(handle); });
  }
  return removed ? 0 : run_error::TABLE_INCONSISTENT;
}

RunError openChannelLocked(Runtime& rt, std::string_view name, std::int16_t number,
                           std::uint16_t mode, std::uint32_t recordLength) {
  // The whole name goes to the OS, which refuses one too long for it: a
  // cut name would be another file.
  std::optional<Text> osName = copyName(name);
  if (!osName) return run_error::OUT_OF_MEMORY;
  const std::uint8_t kind = kindOf(mode);
  if (kind == KIND_APPEND) recordLength = 1;
  if (const RunError refused = checkOpenRequest(rt, *osName, number, kind, recordLength)) {
    return refused;
  }

  FileChannel* entered = enterChannel(rt, number, recordLength);
  if (entered == nullptr) return run_error::OUT_OF_MEMORY;
  FileChannel& channel = *entered;
  channel.number = number;
  channel.kind = kind;
  channel.access = accessOf(mode);
  channel.recordLength = recordLength;
  channel.handle = platform::INVALID_FILE_HANDLE;
  if (const RunError failed = openOnOs(rt, channel, *osName)) {
    const RunError undone = discardChannel(rt, number, channel.handle);
    return undone != 0 ? undone : failed;
  }
  // Moved, not copied: the open can no longer fail for lack of memory.
  channel.fileName = std::move(*osName);
  return 0;
}

}  // namespace

RunError mapOsError(std::uint32_t osError) {
  if (osError < LOW_OS_ERRORS.size()) return LOW_OS_ERRORS[osError];
  if (osError == platform::os_error::INVALID_PARAMETER) return run_error::BAD_ARGUMENT;
  if (osError == platform::os_error::DISK_FULL) return run_error::DISK_FULL;
  return run_error::OTHER_OS_FAILURE;
}

FileChannel* findChannel(Runtime& rt, std::int16_t number) {
  const std::lock_guard<SpinLock> guard(rt.channels.tableLock);
  const auto found = rt.channels.open.find(number);
  return found == rt.channels.open.end() ? nullptr : &found->second;
}

FileChannel* findOpenChannel(Runtime& rt, std::int16_t number) {
  FileChannel* channel = findChannel(rt, number);
  if (channel == nullptr) raiseError(rt, run_error::BAD_CHANNEL);
  return channel;
}

void openChannel(Runtime& rt, std::string_view name, std::int16_t number, std::uint16_t mode,
                 std::uint32_t recordLength) {
  RunError failure = 0;
  {
    const std::lock_guard<SpinLock> guard(rt.channels.openLock);
    failure = openChannelLocked(rt, name, number, mode, recordLength);
  }
  if (failure != 0) raiseError(rt, failure);
}

void closeChannel(Runtime& rt, std::int16_t number) {
  const FileChannel* channel = findChannel(rt, number);
  if (channel == nullptr) return;
  const FileHandle handle = channel->handle;
  if (!removeChannel(rt, number)) {
    raiseError(rt, run_error::TABLE_INCONSISTENT);
    return;
  }
  const auto closed =
      callOs(rt, [&](platform::FileSystem& files) { return files.closeHandle(handle); });
  if (closed.failed) raiseError(rt, closed.code);
}

}  // namespace kestrune
