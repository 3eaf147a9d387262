// Windows only: the file calls on the Win32 file API.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace kestrune::platform {

/// Forwards each file call to the Win32 function of the same name. File
/// handles are Win32 handles; the last-error value is the thread's own
/// (SetLastError / GetLastError), so every code a call leaves is the OS's.
class Win32FileSystem final : public FileSystem {
 public:
  /// CreateFileA with a SECURITY_ATTRIBUTES that holds no security
  /// descriptor and says whether the handle is inherited, and no template.
  /// The file this program runs from, which its own run holds, is refused
  /// with ERROR_ACCESS_DENIED instead of ERROR_SHARING_VIOLATION.
  FileHandle createFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode,
                        bool inheritHandle, std::uint32_t creationDisposition,
                        std::uint32_t flagsAndAttributes) override;
  std::uint32_t getFileType(FileHandle file) override;
  /// SetFilePointer with the 64-bit distance split into its low and high
  /// parts. Returns the new 64-bit offset; UINT64_MAX when the call failed.
  std::uint64_t setFilePointer(FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override;
  std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size) override;
  std::uint32_t writeFile(FileHandle file, const void* bytes, std::uint32_t size) override;
  bool closeHandle(FileHandle file) override;
  /// Opens `name` without access rights (which no share mode refuses) and
  /// compares its volume and file index with those of `file`.
  bool isSameFile(FileHandle file, const char* name) override;

  std::uint32_t setErrorMode(std::uint32_t mode) override;
  void setLastError(std::uint32_t code) override;
  std::uint32_t getLastError() override;
};

}  // namespace kestrune::platform
