#include "numtext/number_parse.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace kestrune {

namespace {

/// A decimal at or above 10^4932 reads as this value rather than overflowing.
constexpr Extended TWO_POW_127 = extendedFromBits(0x407E, 0x8000000000000000);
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

constexpr bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}
constexpr int decimalValue(char c) {
  return c - '0';
}

/// Reads a text from front to back, one byte at a time.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ == text_.size(); }
  /// The next byte, or 0 at the end (0 has no meaning in either grammar).
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  char peekAfter() const { return pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0'; }
  void take() { ++pos_; }
  bool takeIf(char c) {
    if (atEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Decimal literals

/// What the mantissa of a decimal literal leaves behind. The counts are kept
/// in 64 bits so that any text length reads the same way.
struct Mantissa {
  std::uint64_t accumulated = 0;   ///< M: the first 18 significant digits
  std::int64_t significant = 0;    ///< S: every significant digit, counted
  std::int64_t pointPosition = 0;  ///< Q: the point, in significant digits
  bool anyDigit = false;
};

void takeMantissaDigit(Mantissa& m, int digit, bool pointSeen) {
  m.anyDigit = true;
  if (m.significant == 0) {
    // Leading zeros only move the point.
    if (digit == 0) {
      if (pointSeen) --m.pointPosition;
      return;
    }
    m.significant = 1;
    m.accumulated = static_cast<std::uint64_t>(digit);
    return;
  }
  ++m.significant;
  if (m.significant <= KEPT_DIGITS)
    m.accumulated = m.accumulated * 10 + static_cast<std::uint64_t>(digit);
}

Mantissa readMantissa(Reader& in) {
  Mantissa m;
  bool pointSeen = false;
  for (;;) {
    const char c = in.peek();
    if (isDecimalDigit(c)) {
      takeMantissaDigit(m, decimalValue(c), pointSeen);
    } else if (c == '.' && !pointSeen) {
      pointSeen = true;
      m.pointPosition = m.significant;
    } else {
      break;
    }
    in.take();
  }
  if (!pointSeen) m.pointPosition = m.significant;
  return m;
}

bool isExponentMark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

/// The written exponent; 0 when there is none.
int readExponent(Reader& in) {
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
    x = x * 10 + decimalValue(in.peek());
    if (x > EXPONENT_CLAMP) x = EXPONENT_CLAMP;
    in.take();
  }
  return negative ? -x : x;
}

Extended decimalMagnitude(const Mantissa& m, int exponent) {
  if (m.significant == 0) return 0;
  const std::int64_t k = m.pointPosition + exponent;
  if (k >= DECIMAL_EXPONENT_LIMIT) return TWO_POW_127;
  if (k <= -DECIMAL_EXPONENT_LIMIT) return 0;
  // With K inside the limits, |p| stays below 4933 + 18.
  const auto p =
      static_cast<int>(exponent + m.pointPosition - std::min(m.significant, KEPT_DIGITS));
  const auto digits = static_cast<Extended>(m.accumulated);
  if (p == 0) return digits;
  const Extended power = scaleByPowerOfTen(1, p < 0 ? -p : p);
  if (p > 0) return digits * power;
  return digits / power;
}

Extended readDecimal(Reader& in) {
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

Suffix readSuffix(Reader& in) {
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
Extended readRadix(Reader& in) {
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
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

Extended parseNumber(std::string_view text) {
  Reader in(text);
  while (!in.atEnd() && isSkippedBlank(in.peek())) in.take();
  if (in.atEnd()) return 0;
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
