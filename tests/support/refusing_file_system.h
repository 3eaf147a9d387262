// A file system with no files at all.
#pragma once

#include <cstdint>

#include "platform/file_system.h"

namespace kestrune::testing {

/// A file system that refuses every call with ERROR_ACCESS_DENIED.
class RefusingFileSystem final : public platform::FileSystem {
 public:
  platform::FileHandle createFile(const char*, std::uint32_t, std::uint32_t, bool, std::uint32_t,
                                  std::uint32_t) override;
  std::uint32_t getFileType(platform::FileHandle) override;
  std::uint64_t setFilePointer(platform::FileHandle, std::int64_t, std::uint32_t) override;
  std::uint32_t readFile(platform::FileHandle, void*, std::uint32_t) override;
  std::uint32_t writeFile(platform::FileHandle, const void*, std::uint32_t) override;
  bool closeHandle(platform::FileHandle) override;
  bool isSameFile(platform::FileHandle, const char*) override { return false; }
  std::uint32_t setErrorMode(std::uint32_t mode) override;
  void setLastError(std::uint32_t code) override { lastError_ = code; }
  std::uint32_t getLastError() override { return lastError_; }

 private:
  std::uint32_t refuse();
  std::uint32_t lastError_ = 0;
  std::uint32_t errorMode_ = 0;
};

}  // namespace kestrune::testing
