#include "numtext/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "frame/unreachable.h"
#include "numtext/exact_powers.h"
#include "numtext/extended_bits.h"
#include "numtext/number_parse.h"
#include "numtext/wide_arithmetic.h"

namespace kestrune {

namespace {

/// N always holds this many leading digits of the value.
constexpr int HELD_DIGITS = 18;
/// 19728 / 2^16 is a little below log10(2), so e * 19728 >> 16 never
/// overestimates the decimal exponent of a value >= 1, and overestimates it
/// by at most one below 1.
constexpr int LOG10_2_NUMERATOR = 19728;
constexpr int LOG10_2_SHIFT = 16;
/// The point position that infinity shows with (as "E+998").
constexpr int INFINITY_POINT_POSITION = 999;

/// The digits to show, before any layout, as the integer they spell: `count`
/// digits (leading ones non-zero), or 0 for a value that shows as zero.
struct DigitString {
  std::uint64_t digits = 0;
  int count = 0;          ///< digitCount
  int pointPosition = 0;  ///< P: digits standing before the decimal point
  bool negative = false;
};

/// The fixed area a screen form is built in.
class NumberText {
 public:
  void put(char c) {
    assert(form_.length < form_.bytes.size() && "a screen form outgrew its area");
    form_.bytes[form_.length++] = c;
  }
  void put(std::string_view bytes) {
    for (const char c : bytes) put(c);
  }
  void putRepeated(char c, int count) {
    for (int i = 0; i < count; ++i) put(c);
  }
  void putDecimal(int value) {
    std::array<char, 10> reversed{};
    std::size_t used = 0;
    do {
      reversed[used++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (used > 0) put(reversed[--used]);
  }
  /// Room for `count` bytes written in place, back to front.
  char* reserve(std::size_t count) {
    assert(form_.length + count <= form_.bytes.size() && "a screen form outgrew its area");
    char* const start = form_.bytes.data() + form_.length;
    form_.length += count;
    return start;
  }
  std::string_view view() const { return form_.view(); }
  const ScreenForm& form() const { return form_; }
  /// The bytes as a Text. The first SMALL_TEXT bytes, which fit the Text's
  /// own small buffer, go over as a copy of fixed length that needs no
  /// library call; the Text is then cut to length or gets the rest.
  Text toText() const {
    Text text(SMALL_TEXT, ' ');
    std::copy_n(form_.bytes.begin(), SMALL_TEXT, text.begin());
    if (form_.length <= SMALL_TEXT) {
      text.resize(form_.length);
    } else {
      text.append(form_.bytes.data() + SMALL_TEXT, form_.length - SMALL_TEXT);
    }
    return text;
  }

 private:
  static constexpr std::size_t SMALL_TEXT = 15;
  ScreenForm form_;
};

DigitString zeroDigits(int count) {
  return {0, count, 1, false};
}

/// `count` nines: the digits infinity shows with.
DigitString nines(int count, bool negative) {
  return {INTEGER_POWERS[static_cast<std::size_t>(count)] - 1, count, INFINITY_POINT_POSITION,
          negative};
}

enum class ValueClass { zero, infinite, ordinary };

/// Told by the fields alone. An unnormal (leading bit clear under a non-zero
/// exponent) is an operand the arithmetic refuses like a NaN, so it shows as one.
ValueClass classify(const ExtendedBits& bits) {
  const unsigned exponentField = bits.signExponent & EXTENDED_EXPONENT_MAX;
  if (exponentField == 0) return ValueClass::zero;
  if (exponentField == EXTENDED_EXPONENT_MAX)
    return (bits.significand >> 48) == 0x8000 ? ValueClass::infinite : ValueClass::zero;
  if ((bits.significand >> 63) == 0) return ValueClass::zero;
  return ValueClass::ordinary;
}

/// The value of an integral Extended from 0 to below 2^64, read from its
/// fields.
std::uint64_t integerOf(Extended integral) {
  const ExtendedBits bits = bitsOf(integral);
  const int exponent = (bits.signExponent & EXTENDED_EXPONENT_MAX) - EXTENDED_EXPONENT_BIAS;
  if (exponent < 0) return 0;
  return bits.significand >> (63 - exponent);
}

/// |value| ~ n * 10^(exponent - 17).
struct LeadingDigits {
  std::uint64_t n;
  int exponent;
};

/// The integer nearest to a * 10^p (ties to even) after a * 10^p was
/// rounded to 64 significant bits: the two roundings of the scaling and of
/// roundToIntegral, done on the fields while 10^|p| is exact. A value scaled
/// to 18 digits stays below 2^64.
std::uint64_t roundedScaledInteger(const ExtendedBits& a, int p) {
  const PositiveValue x{a.significand,
                        (a.signExponent & EXTENDED_EXPONENT_MAX) - EXTENDED_EXPONENT_BIAS};
  const PositiveValue scaled = p >= 0 ? multipliedByExactPower(x, p) : dividedByExactPower(x, -p);
  if (scaled.exponent >= 63) return scaled.significand;
  if (scaled.exponent < -1) return 0;
  const int fractionBits = 63 - scaled.exponent;  // 1 to 64
  std::uint64_t integral = fractionBits == 64 ? 0 : scaled.significand >> fractionBits;
  const std::uint64_t below = scaled.significand << ((64 - fractionBits) % 64);
  if ((below >> 63) != 0 && ((below << 1) != 0 || (integral & 1) != 0)) ++integral;
  return integral;
}

/// a * 10^p rounded, then rounded to an integer: on the fields where 10^|p|
/// is exact, else through the Extended scaling.
std::uint64_t scaledInteger(Extended magnitude, const ExtendedBits& bits, int p) {
  if (p >= -LARGEST_EXACT_POWER && p <= LARGEST_EXACT_POWER) return roundedScaledInteger(bits, p);
  return integerOf(roundToIntegral(scaleByPowerOfTen(magnitude, p)));
}

LeadingDigits scaleToHeldDigits(Extended magnitude, const ExtendedBits& bits, int exponent) {
  std::uint64_t n = scaledInteger(magnitude, bits, HELD_DIGITS - 1 - exponent);
  if (n >= INTEGER_POWERS[HELD_DIGITS]) {
    // N / 10 rounded to an integer, ties to even. Done on the integer: with
    // N below 2^64 the Extended quotient is exactly halfway only for a last
    // digit of 5 and lands on the same side of it for every other digit.
    const std::uint64_t lastDigit = n % 10;
    n /= 10;
    if (lastDigit > 5 || (lastDigit == 5 && (n & 1) != 0)) ++n;
    ++exponent;
  }
  return {n, exponent};
}

/// N straight from the fields of a whole number below 10^18. The scaling
/// would give the same: the whole number times a power of ten stays below
/// 2^64, so every product on the way is exact and the rounding digit is 0.
std::optional<LeadingDigits> wholeNumberLeadingDigits(const ExtendedBits& bits,
                                                      int binaryExponent) {
  if (binaryExponent < 0 || binaryExponent > 63) return std::nullopt;
  const int fractionBits = 63 - binaryExponent;
  const std::uint64_t fractionMask = (std::uint64_t{1} << fractionBits) - 1;
  if ((bits.significand & fractionMask) != 0) return std::nullopt;
  const std::uint64_t whole = bits.significand >> fractionBits;
  if (whole >= INTEGER_POWERS[HELD_DIGITS]) return std::nullopt;
  int digits = 1;
  while (whole >= INTEGER_POWERS[static_cast<std::size_t>(digits)]) ++digits;
  return LeadingDigits{whole * INTEGER_POWERS[static_cast<std::size_t>(HELD_DIGITS - digits)],
                       digits - 1};
}

LeadingDigits leadingDigits(Extended magnitude, const ExtendedBits& bits, int binaryExponent) {
  // Entry numbers and counts are whole: they skip the scaling.
  if (const auto whole = wholeNumberLeadingDigits(bits, binaryExponent)) return *whole;
  // >> on a negative value rounds toward minus infinity, as the estimate must.
  const int estimate = (binaryExponent * LOG10_2_NUMERATOR) >> LOG10_2_SHIFT;
  const LeadingDigits lead = scaleToHeldDigits(magnitude, bits, estimate);
  if (lead.n >= INTEGER_POWERS[HELD_DIGITS - 1]) return lead;
  // Far below 1 the estimate can be one too high.
  return scaleToHeldDigits(magnitude, bits, lead.exponent - 1);
}

/// "00" to "99": digits are written two at a time.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

/// The first `COUNT` + 1 digits of an 18-digit N: a division by a constant,
/// which compiles to a multiplication.
template <std::size_t COUNT>
std::uint64_t leadingDigitsOf(std::uint64_t n) {
  return n / INTEGER_POWERS[HELD_DIGITS - 1 - COUNT];
}

/// leadingDigitsOf for every count below HELD_DIGITS.
constexpr auto DIGIT_CUTTERS = []<std::size_t... COUNT>(std::index_sequence<COUNT...>) {
  return std::array<std::uint64_t (*)(std::uint64_t), sizeof...(COUNT)>{&leadingDigitsOf<COUNT>...};
}
(std::make_index_sequence<HELD_DIGITS>{});

/// Cuts N to `count` digits. Only the first dropped digit decides the
/// rounding, a 5 rounding to even whatever follows it.
DigitString roundedDigits(std::uint64_t n, int exponent, int count, bool negative) {
  const auto index = [](int i) { return static_cast<std::size_t>(i); };
  std::uint64_t kept = n;
  if (count < HELD_DIGITS) {
    const std::uint64_t withRoundingDigit = DIGIT_CUTTERS[index(count)](n);
    kept = withRoundingDigit / 10;
    const std::uint64_t roundingDigit = withRoundingDigit % 10;
    if (roundingDigit > 5 || (roundingDigit == 5 && (kept & 1) != 0)) ++kept;
    if (kept == INTEGER_POWERS[index(count)]) {
      kept = INTEGER_POWERS[index(count - 1)];
      ++exponent;
    }
  }
  return {kept, count, exponent + 1, negative};
}

DigitString ordinaryDigits(Extended value, const ExtendedBits& bits, int count) {
  const bool negative = (bits.signExponent >> 15) != 0;
  const Extended magnitude = negative ? -value : value;
  const int binaryExponent = (bits.signExponent & EXTENDED_EXPONENT_MAX) - EXTENDED_EXPONENT_BIAS;
  const LeadingDigits lead = leadingDigits(magnitude, bits, binaryExponent);
  assert(lead.n >= INTEGER_POWERS[HELD_DIGITS - 1] && lead.n < INTEGER_POWERS[HELD_DIGITS] &&
         "N must hold exactly 18 digits");
  return roundedDigits(lead.n, lead.exponent, count, negative);
}

DigitString digitString(Extended value, int count) {
  const ExtendedBits bits = bitsOf(value);
  switch (classify(bits)) {
    case ValueClass::zero:
      return zeroDigits(count);
    case ValueClass::infinite:
      return nines(count, (bits.signExponent >> 15) != 0);
    case ValueClass::ordinary:
      return ordinaryDigits(value, bits, count);
  }
  KESTRUNE_UNREACHABLE("cannot happen: every value class is named above");
}

/// How many decimal digits `value` has (1 for 0).
int decimalDigitCount(std::uint64_t value) {
  // bit length * 1233 / 4096 is log10 of the bit's power, rounded down: at
  // most 19, which the table still holds.
  const auto guess = static_cast<std::size_t>(((64 - std::countl_zero(value | 1)) * 1233) >> 12);
  return static_cast<int>(guess) + (value >= INTEGER_POWERS[guess] ? 1 : 0);
}

/// Writes `value` in decimal, back to front, two digits at a time.
void putWhole(NumberText& out, std::uint64_t value) {
  const int count = decimalDigitCount(value);
  char* const first = out.reserve(static_cast<std::size_t>(count));
  char* last = first + count;
  while (value >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
    value /= 100;
    *--last = DIGIT_PAIRS[pair + 1];
    *--last = DIGIT_PAIRS[pair];
  }
  if (value >= 10) {
    const auto pair = 2 * static_cast<std::size_t>(value);
    *--last = DIGIT_PAIRS[pair + 1];
    *--last = DIGIT_PAIRS[pair];
  } else {
    *--last = static_cast<char>('0' + value);
  }
}

void putExponentForm(NumberText& out, std::string_view digits, int pointPosition) {
  out.put(digits[0]);
  if (digits.size() > 1) {
    out.put('.');
    out.put(digits.substr(1));
  }
  out.put('E');
  const int exponent = pointPosition - 1;
  out.put(exponent >= 0 ? '+' : '-');
  out.putDecimal(exponent >= 0 ? exponent : -exponent);
}

void putFraction(NumberText& out, std::string_view digits, int fractionDigits) {
  const int n = static_cast<int>(digits.size());
  if (n > fractionDigits) {
    const auto whole = static_cast<std::size_t>(n - fractionDigits);
    out.put(digits.substr(0, whole));
    out.put('.');
    out.put(digits.substr(whole));
    return;
  }
  out.put('.');
  out.putRepeated('0', fractionDigits - n);
  out.put(digits);
}

/// The significant part of the screen form, chosen by where the last
/// remaining digit stands.
void putSignificand(NumberText& out, std::string_view digits, int pointPosition, int count) {
  const int lastDigitPower = pointPosition - static_cast<int>(digits.size());
  if (lastDigitPower >= 0 && pointPosition <= count) {
    out.put(digits);
    out.putRepeated('0', lastDigitPower);
    return;
  }
  if (lastDigitPower < 0 && -lastDigitPower <= count) {
    putFraction(out, digits, -lastDigitPower);
    return;
  }
  putExponentForm(out, digits, pointPosition);
}

/// Drops the trailing zeros of `digits`, a hundred at a time first.
std::uint64_t withoutTrailingZeros(std::uint64_t digits) {
  while (digits % 100 == 0) digits /= 100;
  if (digits % 10 == 0) digits /= 10;
  return digits;
}

void layOut(NumberText& out, const DigitString& d) {
  out.put(d.negative ? '-' : ' ');
  if (d.digits == 0) {
    out.put('0');
  } else {
    NumberText remaining;
    putWhole(remaining, withoutTrailingZeros(d.digits));
    putSignificand(out, remaining.view(), d.pointPosition, d.count);
  }
  out.put(' ');
}

/// A whole number with at most `count` digits shows as itself: its digits
/// are all the layout needs. False for any other value.
bool putWholeForm(NumberText& out, const ExtendedBits& bits, int count) {
  if (classify(bits) != ValueClass::ordinary) return false;
  const int binaryExponent = (bits.signExponent & EXTENDED_EXPONENT_MAX) - EXTENDED_EXPONENT_BIAS;
  if (binaryExponent < 0 || binaryExponent > 63) return false;
  const int fractionBits = 63 - binaryExponent;
  if ((bits.significand & ((std::uint64_t{1} << fractionBits) - 1)) != 0) return false;
  const std::uint64_t whole = bits.significand >> fractionBits;
  if (whole >= INTEGER_POWERS[static_cast<std::size_t>(count)]) return false;
  out.put((bits.signExponent >> 15) != 0 ? '-' : ' ');
  putWhole(out, whole);
  out.put(' ');
  return true;
}

void putScreenForm(NumberText& out, Extended value, int digitCount) {
  const int count = std::clamp(digitCount, 1, HELD_DIGITS);
  if (putWholeForm(out, bitsOf(value), count)) return;
  layOut(out, digitString(value, count));
}

}  // namespace

Text formatNumber(Extended value, int digitCount) {
  NumberText text;
  putScreenForm(text, value, digitCount);
  return text.toText();
}

ScreenForm screenForm(Extended value, int digitCount) {
  NumberText text;
  putScreenForm(text, value, digitCount);
  return text.form();
}

}  // namespace kestrune
