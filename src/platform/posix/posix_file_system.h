// POSIX only: the file functions over file descriptors, reporting each
// failure as the Win32 error code that names the same failure.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace kestrune::platform {

/// The file system of a POSIX OS. File handles are the file descriptors.
/// An open holds a non-blocking flock until it is closed: a shared one when
/// it only reads and shares reading (SHARE_READING), so such readers get
/// in beside each other; an exclusive one when it writes or shares nothing.
/// An opener the lock keeps out is refused with SHARING_VIOLATION. An open
/// that shares writing takes no lock. Where the file system has no locks,
/// the open goes on without one. Opens with WRITE_ACCESS append (O_APPEND),
/// so bytes another writer added are never overwritten. No open lands on a
/// closed standard descriptor (0, 1 or 2).
class PosixFileSystem final : public FileSystem {
 public:
  /// How a lock is taken: flock's signature, so a test can stand in for a
  /// file system that refuses locks.
  using LockCall = int (*)(int fd, int operation);

  explicit PosixFileSystem(LockCall lock = defaultLock()) : lock_(lock) {}

  /// Opens `name` (its bytes up to the first zero byte). Returns the file
  /// descriptor, or INVALID_FILE_HANDLE with the last error set (os_error
  /// codes): FILE_NOT_FOUND, PATH_NOT_FOUND for a missing directory,
  /// ACCESS_DENIED when refused, for a directory or this program's own
  /// running file, SHARING_VIOLATION when locked by another opener (or
  /// another running program's file), TOO_MANY_OPEN_FILES, or
  /// FILENAME_EXCED_RANGE for a name too long.
  FileHandle createFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode,
                        bool inheritHandle, std::uint32_t creationDisposition,
                        std::uint32_t flagsAndAttributes) override;
  /// FILE_KIND_DISK for a regular file, FILE_KIND_CHAR for a character
  /// device, FILE_KIND_PIPE for anything else; 0 for a bad handle.
  std::uint32_t getFileType(FileHandle file) override;
  /// Returns the new offset; all bits set, with the last error set, on
  /// failure (a pipe or device that cannot seek, a seek before the start).
  std::uint64_t setFilePointer(FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override;
  /// Returns the bytes read (0 at the end); interrupted reads are retried.
  std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size) override;
  /// Returns the bytes written. A write that fails after some bytes landed
  /// (the disk filled up) returns the count so far without an error, as a
  /// short write; one that lands nothing reports the error (112 disk full).
  std::uint32_t writeFile(FileHandle file, const void* bytes, std::uint32_t size) override;
  /// Closes the descriptor, which also releases its lock.
  bool closeHandle(FileHandle file) override;
  /// Compares the device and inode of `file` with those `name` leads to.
  bool isSameFile(FileHandle file, const char* name) override;

  /// Only remembered: POSIX shows no message boxes.
  std::uint32_t setErrorMode(std::uint32_t mode) override;
  void setLastError(std::uint32_t code) override { lastError_ = code; }
  std::uint32_t getLastError() override { return lastError_; }

 private:
  static LockCall defaultLock();

  LockCall lock_;
  std::uint32_t lastError_ = 0;
  std::uint32_t errorMode_ = 0;
};

}  // namespace kestrune::platform
