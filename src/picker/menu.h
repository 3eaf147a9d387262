// The menu of signatures and the reading of the user's selection.
#pragma once

#include <cstdint>
#include <string_view>

#include "numtext/extended.h"

namespace kestrune {

struct ScreenContext;
struct SignatureTable;

inline constexpr std::string_view MENU_TITLE = "Select a signature file:";
inline constexpr std::string_view NUMBER_HEAD = " #";
inline constexpr std::string_view DESCRIPTION_HEAD = "Description";
inline constexpr std::string_view NUMBER_RULE = "---";
inline constexpr std::string_view DESCRIPTION_RULE = "------------------------------";
inline constexpr std::string_view SELECTION_PROMPT = "Selection (Enter = Abort): ";

/// Prints `value` the way the menu numbers its entries: its screen form
/// with 7 digits, at the cursor, wrapping and scrolling like any printed
/// text. Allocates nothing and records no failure.
void printNumber(ScreenContext& screen, Extended value);

/// Replaces the screen by the menu of `table`, reads the reply and returns
/// the number it names: its first comma field as a number, rounded to 16
/// bits. 0 (an empty reply, or one without a number) aborts.
std::int16_t selectSignature(ScreenContext& screen, const SignatureTable& table);

}  // namespace kestrune
