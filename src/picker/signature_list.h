// The list of signatures, read from "kest.cfg" in the current directory: a
// count line, then a description line and a path line per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/basic_types.h"

namespace kestrune {

struct ChannelsContext;
class RunReport;

inline constexpr std::string_view LIST_FILE_NAME = "kest.cfg";

/// A table of texts written once, in increasing order of index, as a list
/// file is read. The bytes of all texts follow one another in a few large
/// blocks, and each element costs only the offset where its text ends, so
/// a table of tens of thousands of short texts costs little more than the
/// bytes themselves.
///
/// `Offset` is the type of those end offsets. The program's table uses
/// std::size_t, so only what the process can address limits it; the tests
/// use a narrow one to reach its end without gigabytes of texts.
template <typename Offset, std::size_t BlockSize>
class BasicTextTable {
  static_assert(std::is_unsigned_v<Offset> && sizeof(Offset) <= sizeof(std::size_t));
  static_assert(BlockSize > 0 && BlockSize <= std::numeric_limits<Offset>::max());

 public:
  /// Replaces the table by `size` empty elements. False when there is no
  /// memory for them; the table is then left without elements.
  bool create(std::size_t size) {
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
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  /// Element `index`, valid while the table lives. The empty text for an
  /// index past the end or not yet filled.
  std::string_view operator[](std::size_t index) const {
    if (index >= filled_) return {};
    const Offset end = ends_[index];
    const Offset previous = index == 0 ? 0 : ends_[index - 1];
    if (end == previous) return {};
    const Offset start = *startOf(previous, static_cast<Offset>(end - previous));
    return {blocks_[start / BlockSize] + start % BlockSize, static_cast<std::size_t>(end - start)};
  }
  /// Makes element `index` a copy of `text`; the elements between the last
  /// one filled and `index` stay empty. False, with the table unchanged,
  /// when there is no memory for the copy (the bytes of the whole table
  /// would pass what `Offset` counts, or the blocks cannot be had), or when
  /// `index` is past the end or not behind the last element filled.
  bool assign(std::size_t index, std::string_view text) {
    if (index >= ends_.size() || index < filled_) return false;
    if (text.size() > std::numeric_limits<Offset>::max()) return false;
    const auto length = static_cast<Offset>(text.size());
    const Offset previous = filled_ == 0 ? 0 : ends_[filled_ - 1];
    const std::optional<Offset> start = startOf(previous, length);
    if (!start || *start > std::numeric_limits<Offset>::max() - length) return false;
    const auto end = static_cast<Offset>(*start + length);
    try {
      if (!coverUpTo(end)) return false;
    } catch (const std::bad_alloc&) {
      return false;
    }
    if (length != 0)
      std::memcpy(blocks_[*start / BlockSize] + *start % BlockSize, text.data(), length);
    for (std::size_t skipped = filled_; skipped < index; ++skipped) ends_[skipped] = previous;
    ends_[index] = end;
    filled_ = index + 1;
    return true;
  }

  friend bool operator==(const BasicTextTable& a, const BasicTextTable& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

 private:
  /// Where a text of `length` bytes starts when the texts before it end at
  /// `end`: right behind them when it fits in their block, else at the
  /// start of the next block; nothing when that start is past what `Offset`
  /// counts.
  static std::optional<Offset> startOf(Offset end, Offset length) {
    const Offset used = end % BlockSize;
    if (length == 0 || used == 0 || length <= BlockSize - used) return end;
    const Offset blockStart = end - used;
    if (blockStart > std::numeric_limits<Offset>::max() - BlockSize) return std::nullopt;
    return static_cast<Offset>(blockStart + BlockSize);
  }
  /// Makes sure the blocks reach `end`. False when the blocks for it would
  /// pass what the process can address.
  bool coverUpTo(Offset end) {
    const std::size_t blocks = end / BlockSize + (end % BlockSize == 0 ? 0 : 1);
    if (blocks <= blocks_.size()) return true;
    const std::size_t added = blocks - blocks_.size();
    if (added > std::numeric_limits<std::size_t>::max() / BlockSize) return false;
    blocks_.reserve(blocks);
    storage_.reserve(storage_.size() + 1);
    storage_.push_back(std::make_unique_for_overwrite<char[]>(added * BlockSize));
    for (std::size_t i = 0; i < added; ++i)
      blocks_.push_back(storage_.back().get() + i * BlockSize);
    return true;
  }

  /// Where element i's text ends in the run of all bytes; it starts where
  /// element i - 1's ends (or at the next block).
  std::vector<Offset> ends_;
  std::size_t filled_ = 0;  ///< elements before this one are final
  /// The start of every block of the run of bytes; a text longer than a
  /// block covers several, all in one allocation.
  std::vector<char*> blocks_;
  std::vector<std::unique_ptr<char[]>> storage_;
};

/// The list's table: texts kept in 64 KiB blocks, offsets as wide as memory.
using TextTable = BasicTextTable<std::size_t, std::size_t{64} * 1024>;

/// Entries 1..count; index 0 of each table is never filled. A negative count
/// leaves both tables without elements, and so does a lack of memory.
struct SignatureTable {
  std::int16_t count = 0;
  TextTable descriptions;
  TextTable paths;
};

/// Reads the list file into a new table. A missing or short file gives empty
/// entries; every failure is recorded by the file operation it happens in,
/// or as OUT_OF_MEMORY when a table or a text cannot be held.
SignatureTable loadSignatureList(ChannelsContext& channels);

/// loadSignatureList, telling `report` when the list file could not be
/// opened or read whole.
SignatureTable loadSignatureList(ChannelsContext& channels, RunReport& report);

/// True when `selection` is the number of an entry of `table`.
bool namesAnEntry(const SignatureTable& table, std::int16_t selection);

}  // namespace kestrune
