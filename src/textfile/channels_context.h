// What the file operations touch: the file system, the process they pause
// through, the open channels and where failures go. No screen state is
// reachable from here.
#pragma once

#include "frame/run_error.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "textfile/channel_table.h"

namespace kestrune {

struct ChannelsContext {
  ChannelsContext(platform::FileSystem& runFileSystem, platform::Process& runProcess,
                  Failures& runFailures)
      : fileSystem(runFileSystem), process(runProcess), failures(runFailures) {}
  ChannelsContext(const ChannelsContext&) = delete;
  ChannelsContext& operator=(const ChannelsContext&) = delete;

  platform::FileSystem& fileSystem;
  platform::Process& process;  ///< pauses while another program holds a file
  Failures& failures;
  ChannelTable table;
};

}  // namespace kestrune
