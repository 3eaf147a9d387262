// Whole runs and stages of the picker on an in-memory console and an
// in-memory file system, whose root is the current directory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "frame/command_tail.h"
#include "frame/start_up.h"
#include "picker/picker_flow.h"
#include "support/memory_file_system.h"
#include "support/screen_picture.h"
#include "support/test_keys.h"
#include "support/whole_run.h"

namespace kestrune::testing {

class PickerTest : public ::testing::Test {
 protected:
  explicit PickerTest(int width = 80, int height = 25) : test_(width, height, &files_) {}

  /// Runs the program with `commandTail` after the program name and the
  /// keys of `typed` queued, start-up to exit; returns its exit code. What
  /// it told on standard error is then in told().
  int runWith(const std::string& commandTail, const std::string& typed) {
    typeText(test_.console, typed);
    test_.services.commandLine = "kestrune " + commandTail;
    test_.process.standardError.clear();
    return test_.runToExit();
  }
  /// What the last runWith wrote to standard error at its end.
  const std::string& told() const { return test_.process.standardError; }

  /// Points the stage-level run at a command tail, as start-up does with the
  /// command line it is given.
  void setCommandTail(const std::string& tail) {
    CommandLine& line = test_.run.commandLine;
    line = commandLineOf("kestrune " + tail, line.style);
    line.tailStart = findCommandTail(line.text, line.style);
  }

  /// The six banner rows, from row `firstRow` down.
  void expectBannerFrom(int firstRow) {
    for (std::size_t i = 0; i < BANNER_ROWS.size(); ++i)
      EXPECT_EQ(console().rowText(firstRow + static_cast<int>(i)).substr(0, BANNER_ROWS[i].size()),
                BANNER_ROWS[i]);
  }

  /// Creates or replaces the file `name` with exactly `bytes`.
  void writeFile(const std::string& name, const std::string& bytes) { files_.addFile(name, bytes); }
  /// The bytes of the file `name`; empty when there is none.
  std::string readFile(const std::string& name) const { return files_.contents(name); }
  bool fileExists(const std::string& name) const { return files_.exists(name); }

  ProgramRun& run() { return test_.run; }
  platform::MemoryConsole& console() { return test_.console; }
  std::string row(int y) { return console().trimmedRowText(y); }
  /// Rows `first` to `first + count - 1`, to compare with a picture().
  std::string rows(int first, int count) { return screenRows(console(), first, count); }

  platform::MemoryFileSystem files_;
  TestPlatform test_;
};

}  // namespace kestrune::testing
