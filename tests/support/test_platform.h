// Test doubles for the platform layer, and small makers of input events.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/screen_context.h"
#include "frame/run_error.h"
#include "picker/picker_flow.h"
#include "platform/memory_console.h"
#include "textfile/channels_context.h"

namespace kestrune::testing {

/// Thrown by TestProcess where the real process would end.
struct ProcessExited {
  int exitCode;
};

/// Ends by throwing, and pauses without waiting: each pause is only added
/// up and handed to `onSleep`, where a test can change the world the way
/// time passing would (another program letting go of a file).
class TestProcess final : public platform::Process {
 public:
  [[noreturn]] void exitProcess(int exitCode) override { throw ProcessExited{exitCode}; }
  void sleep(std::chrono::milliseconds duration) override {
    ++pauses;
    slept += duration;
    if (onSleep) onSleep(duration);
  }

  int pauses = 0;
  std::chrono::milliseconds slept{0};
  std::function<void(std::chrono::milliseconds)> onSleep;
};

/// Thrown when a run looks for a key after its scripted keys are used up.
struct KeysExhausted {};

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

/// A key press as the console reports it: key-down, no modifiers.
platform::InputRecord keyDown(std::uint8_t character, std::uint16_t scanCode,
                              std::uint32_t controlKeyState = 0);
/// The release of the same key.
platform::InputRecord keyUp(std::uint8_t character, std::uint16_t scanCode,
                            std::uint32_t controlKeyState = 0);
/// A non-key event of the given type.
platform::InputRecord otherEvent(platform::InputEventType type);

/// Queues a press and a release for each byte of `typed`, as a US keyboard
/// gives them (Enter for CR, Backspace for 8).
void typeText(platform::MemoryConsole& console, const std::string& typed);

/// A screen alone: an in-memory console of the given size and a process that
/// traps the exit; no file system. A look at an empty input queue throws
/// KeysExhausted.
class TestScreen {
 public:
  TestScreen(int width, int height);

  platform::MemoryConsole console;
  TestProcess process;
  Failures failures{process};
  ScreenContext screen{console, failures};
};

/// File channels alone on `files`, with a process that traps the exit and
/// only counts pauses; no console.
class TestChannels {
 public:
  explicit TestChannels(platform::FileSystem& files) : channels(files, process, failures) {}

  TestProcess process;
  Failures failures{process};
  ChannelsContext channels;
};

/// One whole run's platform on an in-memory console of the given size.
/// A look at an empty input queue throws KeysExhausted, so a run whose keys
/// run out ends instead of waiting for ever.
class TestPlatform {
 public:
  TestPlatform(int width, int height, platform::FileSystem* files = nullptr);

  platform::MemoryConsole console;
  TestProcess process;
  RefusingFileSystem refusingFiles;
  platform::Services services;
  ProgramRun run;
};

}  // namespace kestrune::testing
