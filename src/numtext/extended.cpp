#include "numtext/extended.h"

#include <algorithm>
#include <utility>

#include "numtext/wide_arithmetic.h"

namespace kestrune {

namespace {

constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;
/// The bit that tells a quiet NaN from a signalling one.
constexpr std::uint64_t QUIET_BIT = TOP_BIT >> 1;
constexpr std::uint16_t SIGN_BIT = 0x8000;
constexpr int FIELD_MAX = EXTENDED_EXPONENT_MAX;
constexpr int BIAS = EXTENDED_EXPONENT_BIAS;

/// The classes an operand falls into. `unsupported` covers the patterns the
/// x87 refuses as operands: unnormals (leading bit clear under an exponent
/// field that is neither 0 nor all ones) and the pseudo-infinities and
/// pseudo-NaNs (leading bit clear under an all-ones field).
enum class Kind { zero, finite, infinity, nan, unsupported };

/// An operand taken apart. A finite value is significand * 2^(exponent - 63)
/// with the significand's top bit set, denormals normalised too.
struct Unpacked {
  Kind kind;
  bool negative;
  int exponent;
  std::uint64_t significand;
};

Unpacked unpack(Extended x) {
  const bool negative = x.signBit();
  const int field = x.signExponent() & FIELD_MAX;
  const std::uint64_t significand = x.significand();
  if (field == FIELD_MAX) {
    if ((significand & TOP_BIT) == 0) return {Kind::unsupported, negative, 0, 0};
    if (significand == TOP_BIT) return {Kind::infinity, negative, 0, 0};
    return {Kind::nan, negative, 0, significand};
  }
  if ((significand & TOP_BIT) == 0) {
    if (field != 0) return {Kind::unsupported, negative, 0, 0};
    if (significand == 0) return {Kind::zero, negative, 0, 0};
  }
  // A denormal counts with the exponent of field 1; so does a pseudo-denormal
  // (field 0 with the leading bit set).
  const int shift = std::countl_zero(significand);
  return {Kind::finite, negative, std::max(field, 1) - BIAS - shift, significand << shift};
}

/// True for a normal value: no zero, denormal, infinity, NaN or
/// unsupported pattern. Normal operands skip the special cases.
bool isNormal(Extended x) {
  const unsigned field = x.signExponent() & FIELD_MAX;
  return field - 1U < FIELD_MAX - 1U && (x.significand() & TOP_BIT) != 0;
}

Unpacked unpackNormal(Extended x) {
  return {Kind::finite, x.signBit(), (x.signExponent() & FIELD_MAX) - BIAS, x.significand()};
}

Extended signedValue(bool negative, int field, std::uint64_t significand) {
  const auto sign = static_cast<std::uint16_t>(negative ? SIGN_BIT : 0);
  return Extended::fromBits(static_cast<std::uint16_t>(sign | field), significand);
}

Extended zero(bool negative) {
  return signedValue(negative, 0, 0);
}
Extended infinity(bool negative) {
  return signedValue(negative, FIELD_MAX, TOP_BIT);
}
/// The x87's answer to an invalid operation: the negative quiet NaN with
/// the smallest payload.
Extended indefinite() {
  return signedValue(true, FIELD_MAX, TOP_BIT | QUIET_BIT);
}

Extended quieted(Extended nan) {
  return Extended::fromBits(nan.signExponent(), nan.significand() | QUIET_BIT);
}

/// The result of an operation with a NaN or an unsupported operand: any
/// unsupported pattern makes it invalid; a NaN passes on, quieted. Of two
/// NaNs a quiet one wins over a signalling one, then the larger
/// significand, then the positive sign.
Extended nanResult(Extended a, const Unpacked& x, Extended b, const Unpacked& y) {
  if (x.kind == Kind::unsupported || y.kind == Kind::unsupported) return indefinite();
  if (x.kind != Kind::nan) return quieted(b);
  if (y.kind != Kind::nan) return quieted(a);
  const bool aQuiet = (a.significand() & QUIET_BIT) != 0;
  const bool bQuiet = (b.significand() & QUIET_BIT) != 0;
  if (aQuiet != bQuiet) return aQuiet ? a : b;
  if (a.significand() != b.significand()) return quieted(a.significand() > b.significand() ? a : b);
  return quieted(a.signBit() ? b : a);
}

bool hasNanOperand(const Unpacked& x, const Unpacked& y) {
  const auto special = [](Kind k) { return k == Kind::nan || k == Kind::unsupported; };
  return special(x.kind) || special(y.kind);
}

/// A 128-bit significand: `high` holds the 64 bits that are kept, `low` the
/// bits below them. The lowest bit of `low` also stands for every non-zero
/// bit further down (it is "sticky"), which is all rounding needs of them.
struct StickyWide {
  std::uint64_t high;
  std::uint64_t low;
};

/// w shifted right by `shift` bits, the bits shifted out kept as sticky.
StickyWide shiftRightSticky(StickyWide w, int shift) {
  if (shift <= 0) return w;
  if (shift >= 128) return {0, (w.high | w.low) != 0 ? 1U : 0U};
  if (shift >= 64) {
    const int s = shift - 64;
    const std::uint64_t lost = s == 0 ? 0 : w.high << (64 - s);
    return {0, (w.high >> s) | ((lost | w.low) != 0 ? 1U : 0U)};
  }
  const std::uint64_t lost = w.low << (64 - shift);
  return {w.high >> shift, (w.high << (64 - shift)) | (w.low >> shift) | (lost != 0 ? 1U : 0U)};
}

/// sign * w * 2^(exponent - 63), w.high with its top bit set, rounded to the
/// nearest Extended with ties to even: infinity beyond the largest value,
/// a denormal or zero below the smallest normal one.
Extended roundAndPack(bool negative, int exponent, StickyWide w) {
  int field = exponent + BIAS;
  if (field <= 0) {
    w = shiftRightSticky(w, 1 - field);
    field = 0;
  }
  const bool above = (w.low & TOP_BIT) != 0;
  const bool beyondHalf = (w.low << 1) != 0;
  if (above && (beyondHalf || (w.high & 1) != 0)) {
    ++w.high;
    if (w.high == 0) {  // carried out of the top bit
      w.high = TOP_BIT;
      ++field;
    }
  }
  // A denormal that rounded up to the top bit is the smallest normal value.
  if (field == 0 && (w.high & TOP_BIT) != 0) field = 1;
  if (field >= FIELD_MAX) return infinity(negative);
  return signedValue(negative, field, w.high);
}

/// An exact finite value in normal form.
Extended pack(const Unpacked& x) {
  return roundAndPack(x.negative, x.exponent, {x.significand, 0});
}

Extended addFinite(Unpacked x, Unpacked y) {
  // Make x the operand of larger magnitude.
  if (x.exponent < y.exponent || (x.exponent == y.exponent && x.significand < y.significand))
    std::swap(x, y);
  const StickyWide small = shiftRightSticky({y.significand, 0}, x.exponent - y.exponent);
  int exponent = x.exponent;
  StickyWide sum{};
  if (x.negative == y.negative) {
    sum.low = small.low;
    sum.high = x.significand + small.high;
    if (sum.high < x.significand) {  // a carry out of the top bit
      sum = shiftRightSticky(sum, 1);
      sum.high |= TOP_BIT;
      ++exponent;
    }
  } else {
    sum.low = 0 - small.low;
    sum.high = x.significand - small.high - (small.low != 0 ? 1 : 0);
    if (sum.high == 0 && sum.low == 0) return zero(false);
    const int shift = sum.high != 0 ? std::countl_zero(sum.high) : 64 + std::countl_zero(sum.low);
    if (shift >= 64) {
      sum = {sum.low << (shift - 64), 0};
    } else if (shift > 0) {
      sum = {(sum.high << shift) | (sum.low >> (64 - shift)), sum.low << shift};
    }
    exponent -= shift;
  }
  return roundAndPack(x.negative, exponent, sum);
}

Extended addUnpacked(Extended a, Unpacked x, Extended b, Unpacked y) {
  if (hasNanOperand(x, y)) return nanResult(a, x, b, y);
  if (x.kind == Kind::infinity) {
    if (y.kind == Kind::infinity && x.negative != y.negative) return indefinite();
    return infinity(x.negative);
  }
  if (y.kind == Kind::infinity) return infinity(y.negative);
  if (x.kind == Kind::zero && y.kind == Kind::zero) return zero(x.negative && y.negative);
  if (y.kind == Kind::zero) return pack(x);
  if (x.kind == Kind::zero) return pack(y);
  return addFinite(x, y);
}

Extended multiplyFinite(const Unpacked& x, const Unpacked& y) {
  const bool negative = x.negative != y.negative;
  const UInt128 product = multiplyWide(x.significand, y.significand);
  StickyWide w{product.high, product.low};
  int exponent = x.exponent + y.exponent;
  if ((w.high & TOP_BIT) != 0) {
    ++exponent;
  } else {
    w = {(w.high << 1) | (w.low >> 63), w.low << 1};
  }
  return roundAndPack(negative, exponent, w);
}

Extended multiplyUnpacked(Extended a, const Unpacked& x, Extended b, const Unpacked& y) {
  if (hasNanOperand(x, y)) return nanResult(a, x, b, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::infinity || y.kind == Kind::infinity) {
    if (x.kind == Kind::zero || y.kind == Kind::zero) return indefinite();
    return infinity(negative);
  }
  if (x.kind == Kind::zero || y.kind == Kind::zero) return zero(negative);
  return multiplyFinite(x, y);
}

Extended divideFinite(const Unpacked& x, const Unpacked& y) {
  const bool negative = x.negative != y.negative;
  // A quotient of 64 bits with its top bit set, then the remainder tells
  // the rounding: below, at or above half of the divisor.
  const std::uint64_t divisor = y.significand;
  int exponent = x.exponent - y.exponent;
  QuotientRemainder q{};
  if (x.significand >= divisor) {
    q = divideWide(x.significand >> 1, x.significand << 63, divisor);
  } else {
    q = divideWide(x.significand, 0, divisor);
    --exponent;
  }
  std::uint64_t below = 0;
  if (q.remainder != 0) {
    const std::uint64_t rest = divisor - q.remainder;  // remainder vs half the divisor
    if (q.remainder > rest) {
      below = TOP_BIT | 1;
    } else if (q.remainder == rest) {
      below = TOP_BIT;
    } else {
      below = 1;
    }
  }
  return roundAndPack(negative, exponent, {q.quotient, below});
}

Extended divideUnpacked(Extended a, const Unpacked& x, Extended b, const Unpacked& y) {
  if (hasNanOperand(x, y)) return nanResult(a, x, b, y);
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::infinity) {
    if (y.kind == Kind::infinity) return indefinite();
    return infinity(negative);
  }
  if (y.kind == Kind::infinity) return zero(negative);
  if (y.kind == Kind::zero) {
    if (x.kind == Kind::zero) return indefinite();
    return infinity(negative);
  }
  if (x.kind == Kind::zero) return zero(negative);
  return divideFinite(x, y);
}

}  // namespace

Extended operator+(Extended a, Extended b) {
  if (isNormal(a) && isNormal(b)) return addFinite(unpackNormal(a), unpackNormal(b));
  return addUnpacked(a, unpack(a), b, unpack(b));
}

Extended operator-(Extended a, Extended b) {
  Unpacked y = unpack(b);
  y.negative = !y.negative;  // a NaN b passes on with its own sign
  return addUnpacked(a, unpack(a), b, y);
}

Extended operator*(Extended a, Extended b) {
  if (isNormal(a) && isNormal(b)) return multiplyFinite(unpackNormal(a), unpackNormal(b));
  return multiplyUnpacked(a, unpack(a), b, unpack(b));
}

Extended operator/(Extended a, Extended b) {
  if (isNormal(a) && isNormal(b)) return divideFinite(unpackNormal(a), unpackNormal(b));
  return divideUnpacked(a, unpack(a), b, unpack(b));
}

std::partial_ordering operator<=>(Extended a, Extended b) {
  const Unpacked x = unpack(a);
  const Unpacked y = unpack(b);
  if (hasNanOperand(x, y)) return std::partial_ordering::unordered;
  // Zero, finite and infinite magnitudes in one key: kind, exponent, significand.
  const auto rank = [](const Unpacked& u) {
    return u.kind == Kind::zero ? 0 : u.kind == Kind::finite ? 1 : 2;
  };
  const auto magnitudeOrder = [&](const Unpacked& u, const Unpacked& v) {
    if (rank(u) != rank(v)) return rank(u) <=> rank(v);
    if (u.kind != Kind::finite) return std::strong_ordering::equal;
    if (u.exponent != v.exponent) return u.exponent <=> v.exponent;
    return u.significand <=> v.significand;
  };
  if (x.kind == Kind::zero && y.kind == Kind::zero) return std::partial_ordering::equivalent;
  if (x.negative != y.negative)
    return x.negative ? std::partial_ordering::less : std::partial_ordering::greater;
  const std::strong_ordering order = magnitudeOrder(x, y);
  return x.negative ? 0 <=> order : order <=> 0;
}

bool operator==(Extended a, Extended b) {
  return (a <=> b) == 0;
}

Extended roundToIntegral(Extended value) {
  const Unpacked x = unpack(value);
  switch (x.kind) {
    case Kind::zero:
    case Kind::infinity:
      return value;
    case Kind::nan:
      return quieted(value);
    case Kind::unsupported:
      return indefinite();
    case Kind::finite:
      break;
  }
  if (x.exponent >= 63) return pack(x);  // no fraction bits
  if (x.exponent < -1) return zero(x.negative);
  // The fraction as a StickyWide below the integral bits, then one rounding.
  const int fractionBits = 63 - x.exponent;
  const StickyWide w = shiftRightSticky({x.significand, 0}, fractionBits);
  std::uint64_t integral = w.high;
  if ((w.low & TOP_BIT) != 0 && ((w.low << 1) != 0 || (integral & 1) != 0)) ++integral;
  if (integral == 0) return zero(x.negative);
  const Extended magnitude = integral;  // exact: at most 2^63
  return x.negative ? -magnitude : magnitude;
}

bool isNotANumber(Extended value) {
  const Kind kind = unpack(value).kind;
  return kind == Kind::nan || kind == Kind::unsupported;
}

}  // namespace kestrune
