#include "picker/signature_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "frame/run_error.h"
#include "frame/runtime.h"
#include "numtext/integer_conversion.h"
#include "textfile/file_channels.h"
#include "textfile/sequential_read.h"

namespace kestrune {

namespace {

constexpr std::int16_t LIST_CHANNEL = 1;
constexpr std::uint32_t RECORD_LENGTH = 128;

// Short texts share blocks of this size; a text longer than a quarter of
// one gets a block of its own, so little of a shared block goes unused.
constexpr std::size_t BLOCK_SIZE = 64 * 1024;
constexpr std::size_t OWN_BLOCK_FROM = BLOCK_SIZE / 4;

/// The count keeps only the low 16 bits of the rounded number, so 65539
/// gives 3 and 40000 gives -25536.
std::int16_t countFrom(Extended number) {
  const auto rounded = static_cast<std::uint64_t>(roundToInt64(number));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(rounded & 0xFFFF));
}

/// Makes `table` count + 1 empty texts; none at all for a negative count or
/// when memory is short.
void makeTextTable(Runtime& rt, TextTable& table, std::int16_t count) {
  if (count < 0) {
    raiseError(rt, run_error::BAD_SUBSCRIPT);
    return;
  }
  if (!table.create(static_cast<std::size_t>(count) + 1)) raiseError(rt, run_error::OUT_OF_MEMORY);
}

/// Stores the next line of the list into `table` at `index`. A table that
/// could not be made stores nothing, but the line is still read, so the
/// entries stay on their lines.
void storeLine(Runtime& rt, TextTable& table, std::size_t index) {
  const Text line = readLine(rt, LIST_CHANNEL);
  if (index >= table.size()) return;
  if (!table.assign(index, line)) raiseError(rt, run_error::OUT_OF_MEMORY);
}

}  // namespace

bool TextTable::create(std::size_t size) {
  blocks_.clear();
  places_.clear();
  sharedUsed_ = BLOCK_SIZE;
  try {
    places_.resize(size);
    return true;
  } catch (const std::bad_alloc&) {
    places_ = {};
    return false;
  }
}

std::string_view TextTable::operator[](std::size_t index) const {
  if (index >= places_.size()) return {};
  const Place& place = places_[index];
  if (place.length == 0) return {};
  return {blocks_[place.block].get() + place.offset, place.length};
}

TextTable::Place TextTable::reserve(std::size_t length) {
  if (length < OWN_BLOCK_FROM && sharedUsed_ + length <= BLOCK_SIZE) {
    const Place place{static_cast<std::uint32_t>(sharedBlock_),
                      static_cast<std::uint32_t>(sharedUsed_), static_cast<std::uint32_t>(length)};
    sharedUsed_ += length;
    return place;
  }
  const bool shared = length < OWN_BLOCK_FROM;
  auto block = std::make_unique_for_overwrite<char[]>(shared ? BLOCK_SIZE : length);
  blocks_.push_back(std::move(block));
  const std::size_t index = blocks_.size() - 1;
  if (shared) {
    sharedBlock_ = index;
    sharedUsed_ = length;
  }
  return {static_cast<std::uint32_t>(index), 0, static_cast<std::uint32_t>(length)};
}

bool TextTable::assign(std::size_t index, std::string_view text) {
  if (text.size() > std::numeric_limits<std::uint32_t>::max()) return false;
  if (text.empty()) {
    places_[index] = Place{};
    return true;
  }
  try {
    const Place place = reserve(text.size());
    std::memcpy(blocks_[place.block].get() + place.offset, text.data(), text.size());
    places_[index] = place;
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool operator==(const TextTable& a, const TextTable& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

SignatureTable loadSignatureList(Runtime& rt) {
  openChannel(rt, LIST_FILE_NAME, LIST_CHANNEL, MODE_INPUT, RECORD_LENGTH);
  SignatureTable table;
  table.count = countFrom(readNumber(rt, LIST_CHANNEL));
  makeTextTable(rt, table.descriptions, table.count);
  makeTextTable(rt, table.paths, table.count);
  for (std::int32_t entry = 1; entry <= table.count; ++entry) {
    const auto index = static_cast<std::size_t>(entry);
    storeLine(rt, table.descriptions, index);
    storeLine(rt, table.paths, index);
  }
  closeChannel(rt, LIST_CHANNEL);
  return table;
}

bool namesAnEntry(const SignatureTable& table, std::int16_t selection) {
  return selection >= 1 && selection <= table.count &&
         static_cast<std::size_t>(selection) < table.paths.size();
}

}  // namespace kestrune
