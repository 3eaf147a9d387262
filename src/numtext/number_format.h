// The screen form of a number: a sign position, the significant digits in
// plain decimal form or with a decimal exponent, and one trailing blank.
#pragma once

#include "frame/basic_types.h"
#include "numtext/extended.h"

namespace kestrune {

struct ScreenContext;

/// `value` with `digitCount` significant digits (1 to 18; a count outside
/// that range is taken as the nearer end), trailing zeros dropped: plain when
/// it has at most `digitCount` digits before the point or, below 1, after it;
/// otherwise as "d.dddE+x" / "d.dddE-x". Zero, denormals and NaNs give " 0 ",
/// infinity gives nines with the exponent 998. Never fails.
Text formatNumber(Extended value, int digitCount);

/// Prints `value` with 7 digits at the cursor, wrapping and scrolling like
/// any printed text. Allocates nothing and records no failure.
void printNumber(ScreenContext& screen, Extended value);

}  // namespace kestrune
