// POSIX only: the glyphs of code page 437, the console's code page, for a
// terminal that speaks Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace kestrune::platform {

/// The character a terminal shows for the console byte `byte`: 0x20-0x7E
/// stand for themselves, 0x00 for a blank, every other byte for its glyph in
/// code page 437 (0x01 a smiling face, 0x0D a note, 0xE9 a capital theta).
char32_t glyphOfByte(std::uint8_t byte);

/// The byte 0x80-0xFF that code page 437 gives `character`, or nothing when
/// the code page has no such character. Characters below 0x80 are not looked
/// up: a terminal sends those as single bytes.
std::optional<std::uint8_t> byteOfCharacter(char32_t character);

}  // namespace kestrune::platform
