#include "numtext/number_format.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/screen_output.h"
#include "numtext/extended_bits.h"
#include "numtext/integer_conversion.h"
#include "numtext/number_parse.h"

namespace kestrune {

namespace {

/// N always holds this many leading digits of the value.
constexpr int HELD_DIGITS = 18;
/// printNumber's precision.
constexpr int PRINTED_DIGITS = 7;
/// 19728 / 2^16 is a little below log10(2), so e * 19728 >> 16 never
/// overestimates the decimal exponent of a value >= 1, and overestimates it
/// by at most one below 1.
constexpr int LOG10_2_NUMERATOR = 19728;
constexpr int LOG10_2_SHIFT = 16;
/// The point position that infinity shows with (as "E+998").
constexpr int INFINITY_POINT_POSITION = 999;

/// 10^0 to 10^18 as integers, for cutting N into digits.
constexpr std::array<std::uint64_t, HELD_DIGITS + 1> POWERS_OF_TEN_64 = [] {
  std::array<std::uint64_t, HELD_DIGITS + 1> powers{};
  std::uint64_t power = 1;
  for (auto& entry : powers) {
    entry = power;
    power *= 10;
  }
  return powers;
}();

/// The digits to show, before any layout.
struct DigitString {
  std::array<char, HELD_DIGITS> digits{};
  int count = 0;          ///< digitCount
  int pointPosition = 0;  ///< P: digits standing before the decimal point
  bool negative = false;
};

/// The fixed area a screen form is built in. The longest form is a sign,
/// 18 digits, a point, "E", an exponent sign, 4 exponent digits and a blank.
class NumberText {
 public:
  void put(char c) {
    assert(length_ < bytes_.size() && "a screen form outgrew its area");
    bytes_[length_++] = c;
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
  std::string_view view() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, 32> bytes_{};
  std::size_t length_ = 0;
};

DigitString repeatedDigits(char digit, int count, int pointPosition, bool negative) {
  DigitString d;
  std::fill_n(d.digits.begin(), count, digit);
  d.count = count;
  d.pointPosition = pointPosition;
  d.negative = negative;
  return d;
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

LeadingDigits scaleToHeldDigits(Extended magnitude, int exponent) {
  std::uint64_t n =
      integerOf(roundHalfEven(scaleByPowerOfTen(magnitude, HELD_DIGITS - 1 - exponent)));
  if (n >= POWERS_OF_TEN_64[HELD_DIGITS]) {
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
  if (whole >= POWERS_OF_TEN_64[HELD_DIGITS]) return std::nullopt;
  int digits = 1;
  while (whole >= POWERS_OF_TEN_64[static_cast<std::size_t>(digits)]) ++digits;
  return LeadingDigits{whole * POWERS_OF_TEN_64[static_cast<std::size_t>(HELD_DIGITS - digits)],
                       digits - 1};
}

LeadingDigits leadingDigits(Extended magnitude, const ExtendedBits& bits, int binaryExponent) {
  // Entry numbers and counts are whole: they skip the scaling.
  if (const auto whole = wholeNumberLeadingDigits(bits, binaryExponent)) return *whole;
  // >> on a negative value rounds toward minus infinity, as the estimate must.
  const int estimate = (binaryExponent * LOG10_2_NUMERATOR) >> LOG10_2_SHIFT;
  const LeadingDigits lead = scaleToHeldDigits(magnitude, estimate);
  if (lead.n >= POWERS_OF_TEN_64[HELD_DIGITS - 1]) return lead;
  // Far below 1 the estimate can be one too high.
  return scaleToHeldDigits(magnitude, lead.exponent - 1);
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

/// Writes `value` as exactly `count` digits, zeros in front.
void putDigits(std::array<char, HELD_DIGITS>& digits, std::uint64_t value, int count) {
  auto end = static_cast<std::size_t>(count);
  for (; end >= 2; end -= 2) {
    const std::size_t pair = 2 * static_cast<std::size_t>(value % 100);
    value /= 100;
    digits[end - 2] = DIGIT_PAIRS[pair];
    digits[end - 1] = DIGIT_PAIRS[pair + 1];
  }
  if (end == 1) digits[0] = static_cast<char>('0' + value);
}

/// Cuts N to `count` digits. Only the first dropped digit decides the
/// rounding, a 5 rounding to even whatever follows it.
DigitString roundedDigits(std::uint64_t n, int exponent, int count, bool negative) {
  const auto index = [](int i) { return static_cast<std::size_t>(i); };
  std::uint64_t kept = n;
  if (count < HELD_DIGITS) {
    const std::uint64_t withRoundingDigit = n / POWERS_OF_TEN_64[index(HELD_DIGITS - 1 - count)];
    kept = withRoundingDigit / 10;
    const std::uint64_t roundingDigit = withRoundingDigit % 10;
    if (roundingDigit > 5 || (roundingDigit == 5 && (kept & 1) != 0)) ++kept;
    if (kept == POWERS_OF_TEN_64[index(count)]) {
      kept = POWERS_OF_TEN_64[index(count - 1)];
      ++exponent;
    }
  }
  DigitString d;
  putDigits(d.digits, kept, count);
  d.count = count;
  d.pointPosition = exponent + 1;
  d.negative = negative;
  return d;
}

DigitString ordinaryDigits(Extended value, const ExtendedBits& bits, int count) {
  const bool negative = (bits.signExponent >> 15) != 0;
  const Extended magnitude = negative ? -value : value;
  const int binaryExponent = (bits.signExponent & EXTENDED_EXPONENT_MAX) - EXTENDED_EXPONENT_BIAS;
  const LeadingDigits lead = leadingDigits(magnitude, bits, binaryExponent);
  assert(lead.n >= POWERS_OF_TEN_64[HELD_DIGITS - 1] && lead.n < POWERS_OF_TEN_64[HELD_DIGITS] &&
         "N must hold exactly 18 digits");
  return roundedDigits(lead.n, lead.exponent, count, negative);
}

DigitString digitString(Extended value, int count) {
  const ExtendedBits bits = bitsOf(value);
  switch (classify(bits)) {
    case ValueClass::zero:
      return repeatedDigits('0', count, 1, false);
    case ValueClass::infinite:
      return repeatedDigits('9', count, INFINITY_POINT_POSITION, (bits.signExponent >> 15) != 0);
    case ValueClass::ordinary:
      return ordinaryDigits(value, bits, count);
  }
  return {};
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

NumberText layOut(const DigitString& d) {
  NumberText out;
  out.put(d.negative ? '-' : ' ');
  std::size_t n = static_cast<std::size_t>(d.count);
  while (n > 0 && d.digits[n - 1] == '0') --n;
  if (n == 0) {
    out.put('0');
  } else {
    putSignificand(out, std::string_view(d.digits.data(), n), d.pointPosition, d.count);
  }
  out.put(' ');
  return out;
}

NumberText screenForm(Extended value, int digitCount) {
  return layOut(digitString(value, std::clamp(digitCount, 1, HELD_DIGITS)));
}

}  // namespace

Text formatNumber(Extended value, int digitCount) {
  return Text(screenForm(value, digitCount).view());
}

void printNumber(Runtime& rt, Extended value) {
  const NumberText text = screenForm(value, PRINTED_DIGITS);
  writeAtCursor(rt, text.view());
}

}  // namespace kestrune
