// The screen form of a number: a sign position, the significant digits in
// plain decimal form or with a decimal exponent, and one trailing blank.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "frame/basic_types.h"
#include "numtext/extended.h"

namespace kestrune {

/// A screen form in a fixed area of its own, room enough for the longest
/// (a sign, 18 digits, a point, "E", an exponent sign, 4 exponent digits and
/// a blank): making one allocates nothing.
struct ScreenForm {
  std::array<char, 32> bytes{};
  std::size_t length = 0;

  std::string_view view() const { return {bytes.data(), length}; }
};

/// `value` with `digitCount` significant digits (1 to 18; a count outside
/// that range is taken as the nearer end), trailing zeros dropped: plain when
/// it has at most `digitCount` digits before the point or, below 1, after it;
/// otherwise as "d.dddE+x" / "d.dddE-x". Zero, denormals and NaNs give " 0 ",
/// infinity gives nines with the exponent 998. Never fails.
Text formatNumber(Extended value, int digitCount);

/// The bytes formatNumber gives, without making a Text.
ScreenForm screenForm(Extended value, int digitCount);

}  // namespace kestrune
