#include "picker/signature_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "frame/run_error.h"
#include "numtext/integer_conversion.h"
#include "textfile/channels_context.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"

namespace kestrune {

namespace {

constexpr std::int16_t LIST_CHANNEL = 1;
constexpr std::uint32_t RECORD_LENGTH = 128;

// Texts are kept in blocks of this size; one that does not fit in what is
// left of a block starts the next one.
constexpr std::uint64_t BLOCK_SIZE = 64 * 1024;

/// An offset into the table as a size. Offsets stay below 2^32 (assign
/// refuses more), which a size holds on 32-bit targets too.
std::size_t sizeOf(std::uint64_t offset) {
  return static_cast<std::size_t>(offset);
}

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
void storeLine(ChannelsContext& channels, TextTable& table, std::size_t index) {
  const Text line = readLine(channels, LIST_CHANNEL);
  if (index >= table.size()) return;
  if (!table.assign(index, line)) raiseError(channels.failures, run_error::OUT_OF_MEMORY);
}

}  // namespace

bool TextTable::create(std::size_t size) {
  blocks_.clear();
  storage_.clear();
  filled_ = 0;
  try {
    ends_.assign(size, 0);
    return true;
  } catch (const std::bad_alloc&) {
    ends_ = {};
    return false;
  }
}

std::uint64_t TextTable::startOf(std::uint64_t end, std::uint64_t length) {
  const std::uint64_t used = end % BLOCK_SIZE;
  if (length == 0 || (used != 0 && length <= BLOCK_SIZE - used)) return end;
  return end - used + (used == 0 ? 0 : BLOCK_SIZE);
}

std::string_view TextTable::operator[](std::size_t index) const {
  if (index >= filled_) return {};
  const std::uint64_t end = ends_[index];
  const std::uint64_t previous = index == 0 ? 0 : ends_[index - 1];
  if (end == previous) return {};
  const std::uint64_t start = startOf(previous, end - previous);
  return {blocks_[sizeOf(start / BLOCK_SIZE)] + start % BLOCK_SIZE, sizeOf(end - start)};
}

void TextTable::coverUpTo(std::uint64_t end) {
  const std::uint64_t blocks = (end + BLOCK_SIZE - 1) / BLOCK_SIZE;
  if (blocks <= blocks_.size()) return;
  // Rounded up to whole blocks, the room can pass what a 32-bit size holds.
  if ((blocks - blocks_.size()) * BLOCK_SIZE > std::numeric_limits<std::size_t>::max())
    throw std::bad_alloc();
  const std::size_t added = sizeOf(blocks - blocks_.size());
  blocks_.reserve(sizeOf(blocks));
  storage_.reserve(storage_.size() + 1);
  storage_.push_back(std::make_unique_for_overwrite<char[]>(added * BLOCK_SIZE));
  for (std::size_t i = 0; i < added; ++i) blocks_.push_back(storage_.back().get() + i * BLOCK_SIZE);
}

bool TextTable::assign(std::size_t index, std::string_view text) {
  if (index >= ends_.size() || index < filled_) return false;
  const std::uint64_t previous = filled_ == 0 ? 0 : ends_[filled_ - 1];
  const std::uint64_t start = startOf(previous, text.size());
  const std::uint64_t end = start + text.size();
  if (end > std::numeric_limits<std::uint32_t>::max()) return false;
  try {
    coverUpTo(end);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!text.empty())
    std::memcpy(blocks_[sizeOf(start / BLOCK_SIZE)] + start % BLOCK_SIZE, text.data(), text.size());
  for (std::size_t skipped = filled_; skipped < index; ++skipped)
    ends_[skipped] = static_cast<std::uint32_t>(previous);
  ends_[index] = static_cast<std::uint32_t>(end);
  filled_ = index + 1;
  return true;
}

bool operator==(const TextTable& a, const TextTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

SignatureTable loadSignatureList(ChannelsContext& channels) {
  openChannel(channels, LIST_FILE_NAME, LIST_CHANNEL, MODE_INPUT, RECORD_LENGTH);
  SignatureTable table;
  table.count = countFrom(readNumber(channels, LIST_CHANNEL));
  makeTextTable(channels, table.descriptions, table.count);
  makeTextTable(channels, table.paths, table.count);
  for (std::int32_t entry = 1; entry <= table.count; ++entry) {
    const auto index = static_cast<std::size_t>(entry);
    storeLine(channels, table.descriptions, index);
    storeLine(channels, table.paths, index);
  }
  closeChannel(channels, LIST_CHANNEL);
  return table;
}

bool namesAnEntry(const SignatureTable& table, std::int16_t selection) {
  return selection >= 1 && selection <= table.count &&
         static_cast<std::size_t>(selection) < table.paths.size();
}

}  // namespace kestrune
