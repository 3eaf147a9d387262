// What the fuzz targets share: the check that stops the fuzzer, and one
// run's platform on an in-memory console.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "picker/picker_flow.h"
#include "platform/file_system.h"
#include "platform/memory_console.h"
#include "platform/process.h"

namespace kestrune::fuzz {

/// A broken property is a finding: the fuzzer stops and keeps the input.
inline void require(bool condition) {
  if (!condition) __builtin_trap();
}

/// A process end is a finding wherever a target does not expect one. Its
/// pauses take no time; they are only counted.
class TrappingProcess final : public platform::Process {
 public:
  [[noreturn]] void exitProcess(int) override { __builtin_trap(); }
  void sleep(std::chrono::milliseconds) override { ++pauses; }

  int pauses = 0;
};

/// A file system with no files, for targets that only draw and read keys:
/// every call fails as access denied.
class NoFiles final : public platform::FileSystem {
 public:
  platform::FileHandle createFile(const char*, std::uint32_t, std::uint32_t, bool, std::uint32_t,
                                  std::uint32_t) override {
    lastError_ = platform::os_error::ACCESS_DENIED;
    return platform::INVALID_FILE_HANDLE;
  }
  std::uint32_t getFileType(platform::FileHandle) override { return refuse(); }
  std::uint64_t setFilePointer(platform::FileHandle, std::int64_t, std::uint32_t) override {
    return refuse();
  }
  std::uint32_t readFile(platform::FileHandle, void*, std::uint32_t) override { return refuse(); }
  std::uint32_t writeFile(platform::FileHandle, const void*, std::uint32_t) override {
    return refuse();
  }
  bool closeHandle(platform::FileHandle) override { return refuse() != 0; }
  bool isSameFile(platform::FileHandle, const char*) override { return false; }
  std::uint32_t setErrorMode(std::uint32_t mode) override { return mode; }
  void setLastError(std::uint32_t code) override { lastError_ = code; }
  std::uint32_t getLastError() override { return lastError_; }

 private:
  std::uint32_t refuse() {
    lastError_ = platform::os_error::ACCESS_DENIED;
    return 0;
  }
  std::uint32_t lastError_ = 0;
};

/// A key event as the console reports it.
inline platform::InputRecord keyEvent(bool down, std::uint8_t character, std::uint16_t scanCode,
                                      std::uint32_t controlKeyState) {
  platform::InputRecord record;
  record.key.keyDown = down;
  record.key.character = character;
  record.key.virtualScanCode = scanCode;
  record.key.controlKeyState = controlKeyState;
  return record;
}

/// One run's platform and state on an in-memory console.
struct ConsoleRun {
  ConsoleRun(int width, int height, platform::FileSystem& files, std::string commandLine = "k",
             platform::CommandLineStyle style = platform::CommandLineStyle::windows)
      : console(width, height),
        services{console, files, process, std::move(commandLine), style},
        state(services) {}

  platform::MemoryConsole console;
  TrappingProcess process;
  platform::Services services;
  ProgramRun state;
};

}  // namespace kestrune::fuzz
