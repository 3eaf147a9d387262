// The list of signatures, read from "kest.cfg" in the current directory: a
// count line, then a description line and a path line per entry.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "frame/basic_types.h"

namespace kestrune {

struct Runtime;

inline constexpr std::string_view LIST_FILE_NAME = "kest.cfg";

/// Entries 1..count; index 0 of each table is never filled. A negative count
/// leaves both tables without elements.
struct SignatureTable {
  std::int16_t count = 0;
  std::vector<Text> descriptions;
  std::vector<Text> paths;
};

/// Reads the list file into a new table. A missing or short file gives empty
/// entries; every failure is recorded by the file operation it happens in.
SignatureTable loadSignatureList(Runtime& rt);

/// True when `selection` is the number of an entry of `table`.
bool namesAnEntry(const SignatureTable& table, std::int16_t selection);

}  // namespace kestrune
