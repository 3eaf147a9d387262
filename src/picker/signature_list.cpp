#include "picker/signature_list.h"

#include "frame/run_error.h"
#include "numtext/integer_conversion.h"
#include "picker/run_report.h"
#include "textfile/channels_context.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"

namespace kestrune {

namespace {

constexpr std::int16_t LIST_CHANNEL = 1;
constexpr std::uint32_t RECORD_LENGTH = 128;

/// The count keeps only the low 16 bits of the rounded number, so 65539
/// gives 3 and 40000 gives -25536.
std::int16_t countFrom(Extended number) {
  const auto rounded = static_cast<std::uint64_t>(roundToInt64(number));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(rounded & 0xFFFF));
}

/// Makes `table` count + 1 empty texts; none at all for a negative count or
/// when memory is short.
void makeTextTable(ChannelsContext& channels, TextTable& table, std::int16_t count) {
  if (count < 0) {
    raiseError(channels.failures, run_error::BAD_SUBSCRIPT);
    return;
  }
  if (!table.create(static_cast<std::size_t>(count) + 1))
    raiseError(channels.failures, run_error::OUT_OF_MEMORY);
}

/// Stores the next line of the list into `table` at `index`. A table that
/// could not be made stores nothing, but the line is still read, so the
/// entries stay on their lines.
void storeLine(ChannelsContext& channels, TextTable& table, std::size_t index, LineEnds& ends) {
  const Text line = readLine(channels, LIST_CHANNEL, ends);
  if (index >= table.size()) return;
  if (!table.assign(index, line)) raiseError(channels.failures, run_error::OUT_OF_MEMORY);
}

}  // namespace

SignatureTable loadSignatureList(ChannelsContext& channels) {
  RunReport unread;
  return loadSignatureList(channels, unread);
}

SignatureTable loadSignatureList(ChannelsContext& channels, RunReport& report) {
  const FileTrouble opened =
      openTelling(channels, LIST_FILE_NAME, LIST_CHANNEL, MODE_INPUT, RECORD_LENGTH);
  // A list whose first line ends in a lone LF was written by an editor
  // that ends lines with LF: an LF ends each of its lines. Any other list
  // is read with CR line ends only, byte for byte as always.
  LineEnds ends = LineEnds::firstLineEndDecides;
  SignatureTable table;
  // Reading past the end is how a short list ends; any other failure of a
  // read or a store leaves entries out.
  bool lost = false;
  const auto keep = [&lost](RunError code) {
    if (code != 0 && code != run_error::INPUT_PAST_END) lost = true;
  };
  keep(failureOf(channels.failures,
                 [&] { table.count = countFrom(readNumber(channels, LIST_CHANNEL, ends)); }));
  makeTextTable(channels, table.descriptions, table.count);
  makeTextTable(channels, table.paths, table.count);
  for (std::int32_t entry = 1; entry <= table.count; ++entry) {
    const auto index = static_cast<std::size_t>(entry);
    keep(failureOf(channels.failures,
                   [&] { storeLine(channels, table.descriptions, index, ends); }));
    keep(failureOf(channels.failures, [&] { storeLine(channels, table.paths, index, ends); }));
  }
  closeChannel(channels, LIST_CHANNEL);
  if (opened.code != 0) {
    report.tell(LIST_FILE_NAME, openFailureWords(opened), "; the menu is empty");
  } else if (lost) {
    report.tell(LIST_FILE_NAME, "could not be read whole", "; the menu may be incomplete");
  }
  return table;
}

bool namesAnEntry(const SignatureTable& table, std::int16_t selection) {
  return selection >= 1 && selection <= table.count &&
         static_cast<std::size_t>(selection) < table.paths.size();
}

}  // namespace kestrune
