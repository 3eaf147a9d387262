// The list of signatures, read from "kest.cfg" in the current directory: a
// count line, then a description line and a path line per entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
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
class TextTable {
 public:
  /// Replaces the table by `size` empty elements. False when there is no
  /// memory for them; the table is then left without elements.
  bool create(std::size_t size);
  std::size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  /// Element `index`, valid while the table lives. The empty text for an
  /// index past the end or not yet filled.
  std::string_view operator[](std::size_t index) const;
  /// Makes element `index` a copy of `text`; the elements between the last
  /// one filled and `index` stay empty. False, with the table unchanged,
  /// when there is no memory for the copy, when the bytes of the whole
  /// table would pass 4 GiB, or when `index` is past the end or not behind
  /// the last element filled.
  bool assign(std::size_t index, std::string_view text);

  friend bool operator==(const TextTable& a, const TextTable& b);

 private:
  /// Where a text of `length` bytes starts when the texts before it end at
  /// `end`: right behind them when it fits in their block, else at the
  /// start of the next block.
  static std::uint64_t startOf(std::uint64_t end, std::uint64_t length);
  /// Makes sure the blocks reach `end`.
  void coverUpTo(std::uint64_t end);

  /// Where element i's text ends in the run of all bytes; it starts where
  /// element i - 1's ends (or at the next block).
  std::vector<std::uint32_t> ends_;
  std::size_t filled_ = 0;  ///< elements before this one are final
  /// The start of every block of the run of bytes; a text longer than a
  /// block covers several, all in one allocation.
  std::vector<char*> blocks_;
  std::vector<std::unique_ptr<char[]>> storage_;
};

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
