// A run on the in-memory file system, seen through the fault decorator,
// with a folder for its files.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "frame/run_error.h"
#include "support/fault_file_system.h"
#include "support/test_contexts.h"
#include "support/test_folder.h"
#include "textfile/file_channels.h"

namespace kestrune::testing {

class TextFileTest : public ::testing::Test {
 protected:
  MemoryFolder dir;
  platform::MemoryFileSystem& memory = dir.memory();
  FaultFileSystem files{memory};
  TestChannels platform{files};
  ChannelsContext& channels = platform.channels;

  /// Writes `bytes` to `name` and opens it for input on `number`.
  void openInput(std::string_view bytes, std::int16_t number = 1,
                 std::string_view name = "in.txt") {
    openWritten(MODE_INPUT, bytes, number, name);
  }

  /// Writes `bytes` to `name` and opens it for appending on `number`.
  void openAppend(std::string_view bytes, std::int16_t number = 1,
                  std::string_view name = "out.txt") {
    openWritten(MODE_APPEND, bytes, number, name);
  }

 private:
  void openWritten(std::uint16_t mode, std::string_view bytes, std::int16_t number,
                   std::string_view name) {
    ASSERT_EQ(failureOf(channels.failures,
                        [&] { openChannel(channels, dir.write(name, bytes), number, mode, 128); }),
              0);
    ASSERT_NE(findChannel(channels, number), nullptr);
  }
};

}  // namespace kestrune::testing
