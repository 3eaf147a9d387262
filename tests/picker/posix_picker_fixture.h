// POSIX only: whole runs of the picker in a fresh temporary directory, on an
// in-memory console and the real POSIX file system, for what only real
// files and POSIX arguments show.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "picker/picker_fixture.h"
#include "platform/posix/posix_file_system.h"
#include "support/temp_directory.h"

namespace kestrune::testing {

inline void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& name) {
  return TempDirectory::readFileBytes(name);
}

inline bool fileExists(const std::string& name) {
  return std::filesystem::exists(name);
}

class PosixPickerTest : public ::testing::Test {
 protected:
  explicit PosixPickerTest(int width = 80, int height = 25) : test_(width, height, &files_) {}

  ProgramRun& run() { return test_.run; }
  platform::MemoryConsole& console() { return test_.console; }
  std::string row(int y) { return console().trimmedRowText(y); }
  /// Rows `first` to `first + count - 1`, to compare with a picture().
  std::string rows(int first, int count) { return screenRows(console(), first, count); }

  TempDirectory directory_;
  CurrentDirectory current_{directory_.path()};
  platform::PosixFileSystem files_;
  TestPlatform test_;
};

}  // namespace kestrune::testing
