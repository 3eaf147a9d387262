#include "picker/signature_append.h"

#include <cassert>

#include "frame/command_tail.h"
#include "picker/signature_list.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"
#include "textfile/sequential_write.h"

namespace kestrune {

namespace {

constexpr std::int16_t TARGET_CHANNEL = 1;
constexpr std::int16_t SIGNATURE_CHANNEL = 2;
constexpr std::uint32_t RECORD_LENGTH = 128;

void copySignatureLines(ChannelsContext& channels) {
  while (!atEndOfFile(channels, SIGNATURE_CHANNEL))
    writeLine(channels, TARGET_CHANNEL, readLine(channels, SIGNATURE_CHANNEL));
}

}  // namespace

void appendSignature(ChannelsContext& channels, const CommandLine& commandLine,
                     const SignatureTable& table, std::int16_t selection) {
  assert(namesAnEntry(table, selection) && "the append needs an entry of the table");
  openChannel(channels, targetPath(commandLine), TARGET_CHANNEL, MODE_APPEND, RECORD_LENGTH);
  openChannel(channels, table.paths[static_cast<std::size_t>(selection)], SIGNATURE_CHANNEL,
              MODE_INPUT, RECORD_LENGTH);
  writeLine(channels, TARGET_CHANNEL, SEPARATOR_LINE);
  copySignatureLines(channels);
  closeChannel(channels, SIGNATURE_CHANNEL);
  writeLine(channels, TARGET_CHANNEL, BLANK_LINE);
  writeLine(channels, TARGET_CHANNEL, TAGLINE);
  closeChannel(channels, TARGET_CHANNEL);
}

}  // namespace kestrune
