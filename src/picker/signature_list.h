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

struct Runtime;

inline constexpr std::string_view LIST_FILE_NAME = "kest.cfg";

/// A table of texts whose bytes are kept together in a few large blocks,
/// so a table of tens of thousands of short texts costs little more than
/// the bytes themselves. Elements are empty until assigned.
class TextTable {
 public:
  /// Replaces the table by `size` empty elements. False when there is no
  /// memory for them; the table is then left without elements.
  bool create(std::size_t size);
  std::size_t size() const { return places_.size(); }
  bool empty() const { return places_.empty(); }
  /// Element `index`, valid until the table changes. The empty text for an
  /// index past the end.
  std::string_view operator[](std::size_t index) const;
  /// Makes element `index` (below size()) a copy of `text`. False when
  /// there is no memory for the copy; the element then keeps its text.
  bool assign(std::size_t index, std::string_view text);

  friend bool operator==(const TextTable& a, const TextTable& b);

 private:
  struct Place {
    std::uint32_t block = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
  };
  /// Where `length` bytes can go, with a new block made if needed.
  Place reserve(std::size_t length);

  std::vector<Place> places_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  std::size_t sharedBlock_ = 0;  ///< the block short texts are added to
  std::size_t sharedUsed_ = 0;   ///< its bytes in use; none while no block is shared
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
/// or as 7 when a table or a text cannot be held.
SignatureTable loadSignatureList(Runtime& rt);

/// True when `selection` is the number of an entry of `table`.
bool namesAnEntry(const SignatureTable& table, std::int16_t selection);

}  // namespace kestrune
