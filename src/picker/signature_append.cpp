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

void copySignatureLines(Runtime& rt) {
  while (!atEndOfFile(rt, SIGNATURE_CHANNEL))
    writeLine(rt, TARGET_CHANNEL, readLine(rt, SIGNATURE_CHANNEL));
}

}  // namespace

void appendSignature(Runtime& rt, const SignatureTable& table, std::int16_t selection) {
  assert(namesAnEntry(table, selection) && "the append needs an entry of the table");
  openChannel(rt, targetPath(rt), TARGET_CHANNEL, MODE_APPEND, RECORD_LENGTH);
  openChannel(rt, table.paths[static_cast<std::size_t>(selection)], SIGNATURE_CHANNEL,
              MODE_INPUT, RECORD_LENGTH);
  writeLine(rt, TARGET_CHANNEL, SEPARATOR_LINE);
  copySignatureLines(rt);
  closeChannel(rt, SIGNATURE_CHANNEL);
  writeLine(rt, TARGET_CHANNEL, BLANK_LINE);
  writeLine(rt, TARGET_CHANNEL, TAGLINE);
  closeChannel(rt, TARGET_CHANNEL);
}

}  // namespace kestrune
