// POSIX only: a file system that brings the terminal up to date before every
// call, so that the screen is shown before a slow file (a FIFO, a network
// mount) holds the program up.
#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "platform/posix/terminal_console.h"

namespace kestrune::platform {

/// Passes every call to `files` unchanged, after repainting `screen`. A
/// repaint with nothing changed costs nothing, so a long copy does not slow
/// down. Owns neither.
class RepaintingFileSystem final : public FileSystem {
 public:
  RepaintingFileSystem(FileSystem& files, TerminalConsole& screen)
      : files_(files), screen_(screen) {}

  FileHandle createFile(const char* name, std::uint32_t desiredAccess, std::uint32_t shareMode,
                        bool inheritHandle, std::uint32_t creationDisposition,
                        std::uint32_t flagsAndAttributes) override;
  std::uint32_t getFileType(FileHandle file) override;
  std::uint64_t setFilePointer(FileHandle file, std::int64_t distance,
                               std::uint32_t moveMethod) override;
  std::uint32_t readFile(FileHandle file, void* buffer, std::uint32_t size) override;
  std::uint32_t writeFile(FileHandle file, const void* bytes, std::uint32_t size) override;
  bool closeHandle(FileHandle file) override;
  bool isSameFile(FileHandle file, const char* name) override;
  std::uint32_t setErrorMode(std::uint32_t mode) override;
  void setLastError(std::uint32_t code) override;
  std::uint32_t getLastError() override;

 private:
  FileSystem& files_;
  TerminalConsole& screen_;
};

}  // namespace kestrune::platform
