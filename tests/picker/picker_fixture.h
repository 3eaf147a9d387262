// Whole runs and stages of the picker in a fresh temporary directory, on an
// in-memory console and the real file system.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/command_tail.h"
#include "frame/start_up.h"
#include "picker/picker_flow.h"
#include "platform/posix/posix_file_system.h"
#include "support/temp_directory.h"
#include "support/test_platform.h"

namespace kestrune::testing {

/// Makes a directory the current one while it lives.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentDirectory() { std::filesystem::current_path(previous_); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

inline void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& name) { return TempDirectory::readFileBytes(name); }

inline bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

/// The block a run appends for a signature of the given (already CR LF
/// terminated) lines.
inline std::string blockOf(const std::string& signatureLines) {
  return "----\r\n" + signatureLines + " \r\n* Kestrune/Win32 v1.00 Alpha *\r\n";
}

class PickerTest : public ::testing::Test {
 protected:
  explicit PickerTest(int width = 80, int height = 25) : test_(width, height, &files_) {}

  /// Runs the program with `commandTail` after the program name and the
  /// keys of `typed` queued; returns its exit code.
  int runWith(const std::string& commandTail, const std::string& typed) {
    typeText(test_.console, typed);
    test_.services.commandLine = "kestrune " + commandTail;
    return runProgram(test_.services);
  }

  /// Points the stage-level runtime at a command tail.
  void setCommandTail(const std::string& tail) {
    test_.runtime.commandLine = "kestrune " + tail;
    test_.runtime.commandTailStart = skipProgramName(test_.runtime.commandLine);
  }

  /// The six banner rows, from row `firstRow` down.
  void expectBannerFrom(int firstRow) {
    for (std::size_t i = 0; i < BANNER_ROWS.size(); ++i)
      EXPECT_EQ(console().rowText(firstRow + static_cast<int>(i)).substr(0, BANNER_ROWS[i].size()),
                BANNER_ROWS[i]);
  }

  Runtime& rt() { return test_.runtime; }
  platform::MemoryConsole& console() { return test_.console; }
  std::string row(int y) { return console().trimmedRowText(y); }

  TempDirectory directory_;
  CurrentDirectory current_{directory_.path()};
  platform::PosixFileSystem files_;
  TestPlatform test_;
};

}  // namespace kestrune::testing
