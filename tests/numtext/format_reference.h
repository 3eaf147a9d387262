// The screen form of a number computed the long way, step for step with the
// Extended arithmetic and a text for the digits: the model that the
// formatter's short cuts must match byte for byte.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/extended.h"
#include "numtext/extended_bits.h"
#include "numtext/number_parse.h"

namespace kestrune::reference {

// Multiplies 1 by ten k times; it is only called here with 17 and 18, whose results fit in 64
// bits.
inline std::uint64_t powerOfTen(int k) {
  std::uint64_t power = 1;
  for (int i = 0; i < k; ++i) power *= 10;
  return power;
}

/// N and D: |value| ~ n * 10^(d - 17), by scaling with scaleByPowerOfTen.
struct Leading {
  std::uint64_t n;
  int d;
};

// Scales by 10^(17 - d), so a value whose leading digit sits at 10^d becomes an 18-digit integer,
// then rounds it half to even and reads the integer from the bits by shifting the significand
// right by 63 minus the unbiased exponent. A result below 1 reads as 0. A 19-digit result means d
// was one too low: the last digit is dropped with ties to even and d is raised, so a result ending
// in 85 keeps its even 8.
inline Leading scaledLeading(Extended magnitude, int d) {
  const Extended rounded = roundToIntegral(scaleByPowerOfTen(magnitude, 17 - d));
  const ExtendedBits bits = bitsOf(rounded);
  const int exponent = (bits.signExponent & 0x7FFF) - 16383;
  std::uint64_t n = exponent < 0 ? 0 : bits.significand >> (63 - exponent);
  if (n >= powerOfTen(18)) {
    const std::uint64_t last = n % 10;
    n /= 10;
    if (last > 5 || (last == 5 && (n & 1) != 0)) ++n;
    ++d;
  }
  return {n, d};
}

/// The screen form of `value` with `count` digits (1 to 18).
inline std::string screenForm(Extended value, int count) {
  // The value falls into one of three branches (infinity, no ordinary number, finite normal), each
  // setting the digits, the position of the point and the sign; the layout below is shared by all
  // three.
  const ExtendedBits bits = bitsOf(value);
  const int field = bits.signExponent & 0x7FFF;
  const bool negative = (bits.signExponent & 0x8000) != 0;
  std::string digits;
  int point = 1;
  bool showNegative = false;
  // An exponent field of all ones counts as infinity when the top 16 significand bits are exactly
  // the leading bit, whatever the lower 48 bits hold. It shows as count nines with the point at
  // 999, that is 9.99...E+998, with its sign.
  if (field == 0x7FFF && (bits.significand >> 48) == 0x8000) {
    digits.assign(static_cast<std::size_t>(count), '9');
    point = 999;
    showNegative = negative;
  } else if (field == 0 || field == 0x7FFF || (bits.significand >> 63) == 0) {
    digits.assign(static_cast<std::size_t>(count), '0');
  } else {
    const Extended magnitude = negative ? -value : value;
    const int e = field - 16383;
    // (e * 19728) >> 16 turns the binary exponent into an estimate of the power of ten of the
    // leading digit; shifting a negative product right rounds down. When the estimate is one too
    // high only 17 digits come back, so the scaling is redone one lower.
    Leading lead = scaledLeading(magnitude, (e * 19728) >> 16);
    if (lead.n < powerOfTen(17)) lead = scaledLeading(magnitude, lead.d - 1);
    std::string all = std::to_string(lead.n);  // 18 digits
    // This is the digit after the kept ones, and it alone decides the rounding: a 5 rounds up only
    // when the last kept digit is odd. With 18 digits nothing is rounded.
    const char rounding = all[static_cast<std::size_t>(count < 18 ? count : 17)];
    digits = all.substr(0, static_cast<std::size_t>(count));
    if (count < 18 && (rounding > '5' || (rounding == '5' && (digits.back() - '0') % 2 == 1))) {
      // A carry turns trailing nines into zeros. If it runs past the first digit, the digits
      // become 1 followed by zeros and the leading power rises: 9999999 with a rounding 5 and
      // count 7 gives 1000000 at d = 7.
      int i = count - 1;
      while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
        digits[static_cast<std::size_t>(i--)] = '0';
      if (i < 0) {
        digits.assign(static_cast<std::size_t>(count), '0');
        digits[0] = '1';
        ++lead.d;
      } else {
        ++digits[static_cast<std::size_t>(i)];
      }
    }
    // point is the number of digits before the decimal point in plain form.
    point = lead.d + 1;
    showNegative = negative;
  }
  std::string text(1, showNegative ? '-' : ' ');
  digits.erase(digits.find_last_not_of('0') + 1);
  const int n = static_cast<int>(digits.size());
  if (n == 0) return text.append("0 ");
  const int last = point - n;
  // Plain whole form is used when every digit lies before the point and the point fits the count:
  // "1" with point 7 and count 7 gives 1000000, while point 8 goes to exponent form.
  if (last >= 0 && point <= count) {
    text.append(digits).append(static_cast<std::size_t>(last), '0');
  } else if (last < 0 && -last <= count) {
    const int fraction = -last;
    if (n > fraction)
      text.append(digits, 0, static_cast<std::size_t>(n - fraction))
          .append(".")
          .append(digits, static_cast<std::size_t>(n - fraction));
    else
      text.append(".").append(static_cast<std::size_t>(fraction - n), '0').append(digits);
  } else {
    text.append(digits, 0, 1);
    if (n > 1) text.append(".").append(digits, 1);
    // The exponent shown is point - 1 with its own sign, so point -6 gives E-7.
    text.append(point - 1 >= 0 ? "E+" : "E-")
        .append(std::to_string(point >= 1 ? point - 1 : 1 - point));
  }
  return text.append(" ");
}

}  // namespace kestrune::reference
