#include "numtext/number_parse.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <limits>

#include "numtext/exact_powers.h"
#include "numtext/wide_arithmetic.h"

namespace kestrune {

namespace {

/// A decimal at or above 10^4932 reads as this value rather than overflowing.
constexpr Extended TWO_POW_127 = Extended::fromBits(0x407E, 0x8000000000000000);
/// The decimal exponent K (value = 0.d1d2... * 10^K) from which the
/// magnitude is 2^127, and at or below whose negative it is zero.
constexpr std::int64_t DECIMAL_EXPONENT_LIMIT = 4933;
/// Only this many significant digits are accumulated; later ones are counted.
constexpr std::int64_t KEPT_DIGITS = 18;
/// The written exponent saturates here.
constexpr int EXPONENT_CLAMP = 9999;
/// The largest power the first scaling step takes out in one product.
constexpr int LARGEST_STEP = 4096;
/// a / 8 must stay below this for the large powers to cover it.
constexpr unsigned LARGE_POWER_REACH = 1U << POWERS_OF_TEN.large.size();

// ---------------------------------------------------------------------------
// Exact powers of ten and division by them

/// m / 10^k rounded once to nearest, ties to even, for 0 < m and
/// 0 < k <= LARGEST_EXACT_POWER: the same bits as the Extended division
/// by the scaled power, without a hardware division.
[[gnu::noinline]] Extended divideByExactPower(std::uint64_t m, int k) {
  const int shift = std::countl_zero(m);
  const PositiveValue q = dividedByExactPower({m << shift, 63 - shift}, k);
  return Extended::fromBits(static_cast<std::uint16_t>(q.exponent + EXTENDED_EXPONENT_BIAS),
                            q.significand);
}

/// M * 10^p through the short cuts, when one covers it: the integer exact,
/// the product exact in 64 bits, or the one division by an exact power.
/// False when none does.
bool scaledExactly(std::uint64_t digits, int p, Extended& value) {
  if (p == 0) {
    value = digits;
  } else if (p > 0 && p <= LARGEST_INTEGER_POWER) {
    const UInt128 product = multiplyWide(digits, INTEGER_POWERS[static_cast<std::size_t>(p)]);
    if (product.high != 0) return false;
    value = product.low;
  } else if (p < 0 && p >= -LARGEST_EXACT_POWER) {
    value = divideByExactPower(digits, -p);
  } else {
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Decimal literals

constexpr bool isDecimalDigit(char c) {
  return static_cast<unsigned char>(c - '0') < 10;
}
constexpr unsigned decimalValue(char c) {
  return static_cast<unsigned char>(c - '0');
}

/// What the mantissa of a decimal literal leaves behind. The counts are kept
/// in 64 bits so that any text length reads the same way.
struct Mantissa {
  std::uint64_t accumulated = 0;   ///< M: the first 18 significant digits
  std::int64_t significant = 0;    ///< S: every significant digit, counted
  std::int64_t pointPosition = 0;  ///< Q: the point, in significant digits
  bool anyDigit = false;
};

/// Reads a text from front to back.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : next_(text.data()), end_(text.data() + text.size()) {}

  bool atEnd() const { return next_ == end_; }
  /// The next byte, or 0 at the end (0 has no meaning in either grammar).
  char peek() const { return atEnd() ? '\0' : *next_; }
  char peekAfter() const { return end_ - next_ > 1 ? next_[1] : '\0'; }
  void take() { ++next_; }
  bool takeIf(char c) {
    if (atEnd() || *next_ != c) return false;
    ++next_;
    return true;
  }
  /// Takes a run of `c`; how many there were.
  std::int64_t takeRunOf(char c) {
    const char* const start = next_;
    while (next_ != end_ && *next_ == c) ++next_;
    return next_ - start;
  }
  /// Takes a run of digits into m: the first `room` of them are
  /// accumulated, every one is counted in `count`.
  void takeDigits(Mantissa& m) {
    const char* const start = next_;
    std::uint64_t accumulated = m.accumulated;
    std::int64_t room = KEPT_DIGITS - m.significant;
    for (; next_ != end_ && isDecimalDigit(*next_) && room > 0; ++next_, --room)
      accumulated = accumulated * 10 + decimalValue(*next_);
    while (next_ != end_ && isDecimalDigit(*next_)) ++next_;
    m.accumulated = accumulated;
    m.significant += next_ - start;
    m.anyDigit = m.anyDigit || next_ != start;
  }

 private:
  const char* next_;
  const char* end_;
};

// One pass: leading zeros, the whole digits, the point, then (with no
// significant digit yet) the zeros that only move the point, then the rest.
Mantissa readMantissa(Cursor& in) {
  Mantissa m;
  m.anyDigit = in.takeRunOf('0') != 0;
  in.takeDigits(m);  // after the leading zeros the first digit is significant
  m.pointPosition = m.significant;
  if (!in.takeIf('.')) return m;
  if (m.significant == 0) {
    const std::int64_t zeros = in.takeRunOf('0');
    m.pointPosition = -zeros;
    m.anyDigit = m.anyDigit || zeros != 0;
  }
  in.takeDigits(m);
  return m;
}

bool isExponentMark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

/// The written exponent; 0 when there is none.
int readExponent(Cursor& in) {
  if (!isExponentMark(in.peek())) return 0;
  in.take();
  bool negative = false;
  if (in.takeIf('-')) {
    negative = true;
  } else {
    in.takeIf('+');
  }
  int x = 0;
  while (isDecimalDigit(in.peek())) {
    x = std::min(x * 10 + static_cast<int>(decimalValue(in.peek())), EXPONENT_CLAMP);
    in.take();
  }
  return negative ? -x : x;
}

/// M * 10^p by the rule: one rounded product or quotient with the power
/// built from the table.
Extended scaledDigits(std::uint64_t digits, int p) {
  const Extended power = scaleByPowerOfTen(1, p < 0 ? -p : p);
  if (p > 0) return Extended(digits) * power;
  return Extended(digits) / power;
}

Extended decimalMagnitude(const Mantissa& m, int exponent) {
  if (m.significant == 0) return 0;
  const std::int64_t k = m.pointPosition + exponent;
  if (k >= DECIMAL_EXPONENT_LIMIT) return TWO_POW_127;
  if (k <= -DECIMAL_EXPONENT_LIMIT) return 0;
  // With K inside the limits, |p| stays below 4933 + 18.
  const auto p =
      static_cast<int>(exponent + m.pointPosition - std::min(m.significant, KEPT_DIGITS));
  // The common cases need no rounding or only the one division; each gives
  // the bits the rule gives.
  Extended exact;
  if (scaledExactly(m.accumulated, p, exact)) return exact;
  return scaledDigits(m.accumulated, p);
}

constexpr std::uint64_t SMALLEST_EIGHTEEN_DIGITS = 100000000000000000;

/// Takes digits up to `limit` bytes into `digits`; how many were taken.
std::ptrdiff_t takeDigitsInto(std::uint64_t& digits, const char*& next, const char* end,
                              std::int64_t limit) {
  const char* const start = next;
  const char* const stop = end - next > limit ? next + limit : end;
  std::uint64_t value = digits;
  for (; next != stop && isDecimalDigit(*next); ++next) value = value * 10 + decimalValue(*next);
  digits = value;
  return next - start;
}

/// Skips a run of digits; how many there were.
std::ptrdiff_t skipDigits(const char*& next, const char* end) {
  const char* const start = next;
  while (next != end && isDecimalDigit(*next)) ++next;
  return next - start;
}

/// The literals nearly every text holds, in one pass over the bytes: the
/// digits with at most one point, an exponent of at most 4 digits, and an M
/// and p that a short cut covers. The first 18 digit bytes go into M (a
/// leading zero leaves it as it was); when more digits follow, they must all
/// have been significant, and each digit dropped before the point raises p.
/// Anything else is left to the full reader. False when it leaves it.
bool readShortDecimal(const char* next, const char* end, Extended& value) {
  constexpr std::ptrdiff_t MOST_EXPONENT_DIGITS = 4;
  bool negative = false;
  if (next != end && (*next == '-' || *next == '+')) negative = *next++ == '-';
  std::uint64_t digits = 0;
  std::ptrdiff_t taken = takeDigitsInto(digits, next, end, KEPT_DIGITS);
  std::ptrdiff_t dropped = 0;
  std::int64_t p = 0;
  if (taken == KEPT_DIGITS) {
    dropped = skipDigits(next, end);
    p = dropped;
  }
  if (next != end && *next == '.') {
    ++next;
    const std::ptrdiff_t fraction = takeDigitsInto(digits, next, end, KEPT_DIGITS - taken);
    taken += fraction;
    p -= fraction;
    dropped += skipDigits(next, end);
  }
  if (taken == 0 || (dropped != 0 && digits < SMALLEST_EIGHTEEN_DIGITS)) return false;
  if (next != end && isExponentMark(*next)) {
    ++next;
    bool negativeExponent = false;
    if (next != end && (*next == '-' || *next == '+')) negativeExponent = *next++ == '-';
    std::uint64_t exponent = 0;
    if (takeDigitsInto(exponent, next, end, MOST_EXPONENT_DIGITS) == MOST_EXPONENT_DIGITS &&
        next != end && isDecimalDigit(*next))
      return false;
    p += negativeExponent ? -static_cast<std::int64_t>(exponent)
                          : static_cast<std::int64_t>(exponent);
  }
  // Within the short cuts' powers K stays far from both limits.
  if (p < -LARGEST_EXACT_POWER || p > LARGEST_INTEGER_POWER) return false;
  Extended magnitude = 0;
  if (digits != 0 && !scaledExactly(digits, static_cast<int>(p), magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// The full reader: rare texts only, kept out of the short path's way.
[[gnu::noinline]] Extended readDecimal(Cursor& in) {
  bool negative = false;
  if (in.takeIf('-')) {
    negative = true;
  } else {
    in.takeIf('+');
  }
  const Mantissa m = readMantissa(in);
  Extended magnitude = 0;
  if (m.anyDigit) magnitude = decimalMagnitude(m, readExponent(in));
  return negative ? -magnitude : magnitude;
}

// ---------------------------------------------------------------------------
// Radix literals

enum class Suffix { none, percent, ampersand, doubleAmpersand, question };

struct Radix {
  unsigned base;
  unsigned shift;    ///< bits per digit
  bool letterTaken;  ///< false: the byte is the first digit position
};

/// The base the byte after "&" selects.
Radix radixOf(char letter) {
  switch (letter) {
    case 'B':
    case 'b':
      return {2, 1, true};
    case 'H':
    case 'h':
      return {16, 4, true};
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      return {8, 3, true};
    default:
      return {8, 3, false};
  }
}

/// The value of a digit byte in any base up to 36; 36 for every other byte.
constexpr unsigned digitValue(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned>(c - 'A' + 10);
  return 36;
}

Suffix readSuffix(Cursor& in) {
  switch (in.peek()) {
    case '%':
      return Suffix::percent;
    case '?':
      return Suffix::question;
    case '&':
      return in.peekAfter() == '&' ? Suffix::doubleAmpersand : Suffix::ampersand;
    default:
      return Suffix::none;
  }
}

/// The signed value of the digits `v` under the suffix and the first digit.
std::int64_t applySignRules(std::uint64_t v, Suffix suffix, bool firstDigitZero) {
  constexpr std::uint64_t BIT_63 = std::uint64_t{1} << 63;
  constexpr std::uint64_t BIT_31 = std::uint64_t{1} << 31;
  constexpr std::uint64_t BIT_15 = std::uint64_t{1} << 15;
  constexpr std::uint64_t SIXTEEN_BITS = std::uint64_t{1} << 16;
  constexpr std::uint64_t THIRTY_TWO_BITS = std::uint64_t{1} << 32;

  if (suffix == Suffix::question) {
    if ((v & BIT_63) != 0) return 0;
    return static_cast<std::int64_t>(v);
  }
  if (firstDigitZero || (v >> 32) != 0 || suffix == Suffix::doubleAmpersand)
    return static_cast<std::int64_t>(v);
  // A pattern that fills 32 or 16 bits reads as that width's signed value.
  if (v >= SIXTEEN_BITS && (v & BIT_31) != 0)
    return static_cast<std::int64_t>(v) - static_cast<std::int64_t>(THIRTY_TWO_BITS);
  if (v < SIXTEEN_BITS && (v & BIT_15) != 0 && suffix != Suffix::ampersand)
    return static_cast<std::int64_t>(v) - static_cast<std::int64_t>(SIXTEEN_BITS);
  return static_cast<std::int64_t>(v);
}

/// Reads the literal after its "&"; zero when it has no digit, overflows 64
/// bits or breaks the "?" rule.
[[gnu::noinline]] Extended readRadix(Cursor& in) {
  if (in.atEnd()) return 0;
  const Radix radix = radixOf(in.peek());
  if (radix.letterTaken) in.take();

  const unsigned first = digitValue(in.peek());
  if (first >= radix.base) return 0;
  const bool firstDigitZero = first == 0;
  in.take();
  std::uint64_t v = first;
  for (unsigned d = digitValue(in.peek()); d < radix.base; d = digitValue(in.peek())) {
    if ((v >> (64 - radix.shift)) != 0) return 0;  // a set bit would fall out
    v = (v << radix.shift) | d;
    in.take();
  }
  const std::int64_t value = applySignRules(v, readSuffix(in), firstDigitZero);
  return static_cast<Extended>(value);
}

bool isOne(Extended x) {
  return x.signExponent() == EXTENDED_EXPONENT_BIAS && x.significand() == std::uint64_t{1} << 63;
}

bool isSkippedBlank(char c) {
  // Digits and signs fail the first test.
  return c <= ' ' && (c == ' ' || c == '\t' || c == '\n');
}

}  // namespace

Extended parseNumber(std::string_view text) {
  const char* next = text.data();
  const char* const end = next + text.size();
  while (next != end && isSkippedBlank(*next)) ++next;
  if (next == end) return 0;
  Extended value;
  if (*next != '&' && readShortDecimal(next, end, value)) return value;
  Cursor in(std::string_view(next, static_cast<std::size_t>(end - next)));
  if (in.takeIf('&')) return readRadix(in);
  return readDecimal(in);
}

Extended scaleByPowerOfTen(Extended x, int p) {
  const Extended largest = POWERS_OF_TEN.large.back();
  if (p > LARGEST_STEP) {
    x = x * largest;
    p -= LARGEST_STEP;
  } else if (p < -LARGEST_STEP) {
    x = x / largest;
    p += LARGEST_STEP;
  }
  if (p == 0) return x;

  const unsigned a = p < 0 ? 0U - static_cast<unsigned>(p) : static_cast<unsigned>(p);
  Extended power = POWERS_OF_TEN.small[a % 8];
  unsigned blocks = a / 8;
  if (blocks >= LARGE_POWER_REACH) {
    power = std::numeric_limits<Extended>::infinity();
  } else {
    for (std::size_t k = 0; blocks != 0; ++k, blocks >>= 1)
      if ((blocks & 1U) != 0) power = power * POWERS_OF_TEN.large[k];
  }
  if (p > 0) return isOne(x) ? power : x * power;  // 1 * power is power, exactly
  return x / power;
}

}  // namespace kestrune
