#include "picker/signature_list.h"

#include "frame/run_error.h"
#include "frame/runtime.h"
#include "numtext/integer_conversion.h"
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

/// A table of count + 1 empty texts; none at all for a negative count.
std::vector<Text> makeTextTable(Runtime& rt, std::int16_t count) {
  if (count < 0) {
    raiseError(rt, run_error::BAD_SUBSCRIPT);
    return {};
  }
  return std::vector<Text>(static_cast<std::size_t>(count) + 1);
}

}  // namespace

SignatureTable loadSignatureList(Runtime& rt) {
  openChannel(rt, LIST_FILE_NAME, LIST_CHANNEL, MODE_INPUT, RECORD_LENGTH);
  SignatureTable table;
  table.count = countFrom(readNumber(rt, LIST_CHANNEL));
  table.descriptions = makeTextTable(rt, table.count);
  table.paths = makeTextTable(rt, table.count);
  for (std::int32_t entry = 1; entry <= table.count; ++entry) {
    const auto index = static_cast<std::size_t>(entry);
    table.descriptions[index] = readLine(rt, LIST_CHANNEL);
    table.paths[index] = readLine(rt, LIST_CHANNEL);
  }
  closeChannel(rt, LIST_CHANNEL);
  return table;
}

bool namesAnEntry(const SignatureTable& table, std::int16_t selection) {
  return selection >= 1 && selection <= table.count &&
         static_cast<std::size_t>(selection) < table.paths.size();
}

}  // namespace kestrune
