// The file functions the program calls, as one small OS-free interface.
// Every back end reports failures as the Win32 error code that names the
// same failure, through a last-error value, so one table maps them all.
#pragma once

#include <cstdint>
#include <limits>

namespace kestrune::platform {

/// An open file; INVALID_FILE_HANDLE when an open failed.
using FileHandle = std::intptr_t;
inline constexpr FileHandle INVALID_FILE_HANDLE = -1;

/// What an open may do with the file (createFile's `desiredAccess`).
inline constexpr std::uint32_t READ_ACCESS = 0x80000000U;
inline constexpr std::uint32_t WRITE_ACCESS = 0x40000000U;
/// What an open does when the file is missing (`creationDisposition`).
inline constexpr std::uint32_t OPEN_ONLY_EXISTING = 3;
inline constexpr std::uint32_t OPEN_OR_CREATE = 4;
inline constexpr std::uint32_t ATTRIBUTES_NORMAL = 0x80;
/// What getFileType reports.
inline constexpr std::uint32_t FILE_KIND_UNKNOWN = 0;
inline constexpr std::uint32_t FILE_KIND_DISK = 1;
inline constexpr std::uint32_t FILE_KIND_CHAR = 2;
inline constexpr std::uint32_t FILE_KIND_PIPE = 3;
/// What other opens may do meanwhile (`shareMode`); 0 shares nothing.
inline constexpr std::uint32_t SHARE_READING = 0x1;
inline constexpr std::uint32_t SHARE_WRITING = 0x2;
/// Where setFilePointer counts from (`moveMethod`).
inline constexpr std::uint32_t SEEK_FROM_BEGIN = 0;
inline constexpr std::uint32_t SEEK_FROM_CURRENT = 1;
inline constexpr std::uint32_t SEEK_FROM_END = 2;
/// What a failed setFilePointer returns.
inline constexpr std::uint64_t INVALID_FILE_POINTER = std::numeric_limits<std::uint64_t>::max();
/// setErrorMode bits: no message boxes for failing drives and opens.
inline constexpr std::uint32_t ERROR_MODE_NO_CRITICAL_BOX = 0x0001;
inline constexpr std::uint32_t ERROR_MODE_NO_OPEN_FILE_BOX = 0x8000;

/// Win32 error codes: those the back ends report, and those the file layer
/// gives a meaning of their own.
namespace os_error {
inline constexpr std::uint32_t SUCCESS = 0;
inline constexpr std::uint32_t INVALID_FUNCTION = 1;
inline constexpr std::uint32_t FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t TOO_MANY_OPEN_FILES = 4;
inline constexpr std::uint32_t ACCESS_DENIED = 5;
inline constexpr std::uint32_t INVALID_HANDLE = 6;
inline constexpr std::uint32_t ARENA_TRASHED = 7;
inline constexpr std::uint32_t NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t INVALID_BLOCK = 9;
inline constexpr std::uint32_t BAD_ENVIRONMENT = 10;
inline constexpr std::uint32_t BAD_FORMAT = 11;
inline constexpr std::uint32_t INVALID_ACCESS = 12;
inline constexpr std::uint32_t INVALID_DATA = 13;
inline constexpr std::uint32_t OUTOFMEMORY = 14;
inline constexpr std::uint32_t INVALID_DRIVE = 15;
inline constexpr std::uint32_t CURRENT_DIRECTORY = 16;
inline constexpr std::uint32_t NOT_SAME_DEVICE = 17;
inline constexpr std::uint32_t NO_MORE_FILES = 18;
inline constexpr std::uint32_t WRITE_PROTECT = 19;
inline constexpr std::uint32_t BAD_UNIT = 20;
inline constexpr std::uint32_t NOT_READY = 21;
inline constexpr std::uint32_t BAD_COMMAND = 22;
inline constexpr std::uint32_t CRC = 23;
inline constexpr std::uint32_t BAD_LENGTH = 24;
inline constexpr std::uint32_t SEEK = 25;
inline constexpr std::uint32_t NOT_DOS_DISK = 26;
inline constexpr std::uint32_t SECTOR_NOT_FOUND = 27;
inline constexpr std::uint32_t OUT_OF_PAPER = 28;
inline constexpr std::uint32_t WRITE_FAULT = 29;
inline constexpr std::uint32_t READ_FAULT = 30;
inline constexpr std::uint32_t GEN_FAILURE = 31;
inline constexpr std::uint32_t SHARING_VIOLATION = 32;
inline constexpr std::uint32_t LOCK_VIOLATION = 33;
inline constexpr std::uint32_t WRONG_DISK = 34;
/// Win32 leaves 35 unnamed; DOS used it for a file control block it had no
/// room for, a fault of the disk's side.
inline constexpr std::uint32_t FCB_UNAVAILABLE = 35;
inline constexpr std::uint32_t SHARING_BUFFER_EXCEEDED = 36;
inline constexpr std::uint32_t HANDLE_EOF = 38;
inline constexpr std::uint32_t HANDLE_DISK_FULL = 39;
inline constexpr std::uint32_t INVALID_PARAMETER = 87;
inline constexpr std::uint32_t DISK_FULL = 112;
inline constexpr std::uint32_t INVALID_NAME = 123;
inline constexpr std::uint32_t NEGATIVE_SEEK = 131;
inline constexpr std::uint32_t ALREADY_EXISTS = 183;
inline constexpr std::uint32_t FILENAME_EXCED_RANGE = 206;
inline constexpr std::uint32_t CANT_RESOLVE_FILENAME = 1921;
}  // namespace os_error

/// The file API: each call leaves its failure in the last-error value
/// (0 when it succeeded), which the caller clears before and reads after.
class FileSystem {
 public:
  virtual ~FileSystem() = default;

  /// Opens or creates the file named by the zero-terminated `name`.
  /// `shareMode` 0 opens exclusively. Returns INVALID_FILE_HANDLE on failure.
  virtual FileHandle createFile(const char* name, std::uint32_t desiredAccess,
                                std::uint32_t shareMode, bool inheritHandle,
                                std::uint32_t creationDisposition,
                                std::uint32_t flagsAndAttributes) = 0;
  /// FILE_KIND_DISK for a regular file; another type for anything else.
  virtual std::uint32_t getFileType(FileHandle file) = 0;
  /// Moves the file pointer; returns the new offset from the file's start.
  virtual std::uint64_t setFilePointer(FileHandle file, std::int64_t distance,
                                       std::uint32_t moveMethod) = 0;
  /// Reads up to `size` bytes; returns how many were read, 0 at the end.
  virtual std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size) = 0;
  /// Writes `size` bytes; returns how many were written.
  virtual std::uint32_t writeFile(FileHandle file, const void* bytes, std::uint32_t size) = 0;
  virtual bool closeHandle(FileHandle file) = 0;
  /// Whether `name` reaches the very file open on `file`, by whatever path.
  /// False when either cannot be looked at, or when the back end cannot
  /// tell. The file layer asks it to tell a file this run holds from one
  /// another program holds.
  virtual bool isSameFile(FileHandle file, const char* name) = 0;

  /// Sets the error mode and returns the previous one.
  virtual std::uint32_t setErrorMode(std::uint32_t mode) = 0;
  virtual void setLastError(std::uint32_t code) = 0;
  virtual std::uint32_t getLastError() = 0;
};

}  // namespace kestrune::platform
