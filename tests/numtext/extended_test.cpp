// The software Extended on every processor: known results, bit for bit, for
// the cases that decide its rules (ties, the range edges, NaNs), and the
// 128-bit helpers it is built on.
#include "numtext/extended.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "extended_testing.h"
#include "numtext/integer_conversion.h"
#include "numtext/wide_arithmetic.h"

namespace kestrune {
namespace {

constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
constexpr std::uint64_t ALL_ONES = ~std::uint64_t{0};

// Builds an Extended straight from its sign-and-exponent field and its 64-bit significand, with
// the explicit leading bit included.
Extended bits(std::uint16_t signExponent, std::uint64_t significand) {
  return Extended::fromBits(signExponent, significand);
}

TEST(WideArithmetic, TheHalvesGiveTheSameProductsAndQuotients) {
  // The fixed seed makes every run draw the same 2000 random values of random lengths, next to the
  // fixed edge values.
  std::mt19937_64 words(128);
  std::vector<std::uint64_t> values = {
      0, 1, 2, TOP, TOP + 1, ALL_ONES, ALL_ONES - 1, 0xFFFFFFFF, 0x100000000};
  for (int i = 0; i < 2000; ++i) values.push_back(words() >> (words() % 64));
  for (const std::uint64_t a : values) {
    for (const std::uint64_t b :
         {values[static_cast<std::size_t>(words() % values.size())], words(), ALL_ONES, TOP}) {
      const UInt128 product = multiplyWide(a, b);
      const UInt128 halves = multiplyWideByHalves(a, b);
      ASSERT_EQ(product.high, halves.high) << a << " * " << b;
      ASSERT_EQ(product.low, halves.low) << a << " * " << b;
      // Setting the top bit makes the divisor normalized and never zero.
      const std::uint64_t divisor = b | TOP;
      // Keeping the high word below the divisor keeps the quotient within 64 bits: high = divisor
      // - 1 with a low word of all ones still divides to less than 2^64.
      const std::uint64_t high = a % divisor;
      const QuotientRemainder q = divideWide(high, b, divisor);
      const QuotientRemainder qHalves = divideWideByHalves(high, b, divisor);
      ASSERT_EQ(q.quotient, qHalves.quotient) << high << ":" << b << " / " << divisor;
      ASSERT_EQ(q.remainder, qHalves.remainder) << high << ":" << b << " / " << divisor;
    }
  }
  // (2^64-1)^2 = 2^128 - 2^65 + 1, so the high word is 2^64 - 2 and the low word is 1.
  const UInt128 square = multiplyWideByHalves(ALL_ONES, ALL_ONES);
  EXPECT_EQ(square.high, ALL_ONES - 1);
  EXPECT_EQ(square.low, 1U);
}

const Extended ONE = bits(0x3FFF, TOP);
// The trailing underscore keeps the name clear of the INFINITY macro from the C library.
const Extended INFINITY_ = std::numeric_limits<Extended>::infinity();
/// The x87's NaN for an invalid operation.
const Extended INDEFINITE = bits(0xFFFF, TOP | (TOP >> 1));
// The smallest normal value has field 1. LARGEST has the top finite field 0x7FFE with every
// significand bit set.
const Extended SMALLEST_NORMAL = bits(0x0001, TOP);
const Extended LARGEST = bits(0x7FFE, ALL_ONES);

enum class Op { add, subtract, multiply, divide };

struct OperationCase {
  const char* what;
  Op op;
  Extended a;
  Extended b;
  Extended expected;
};

Extended apply(Op op, Extended a, Extended b) {
  switch (op) {
    case Op::add:
      return a + b;
    case Op::subtract:
      return a - b;
    case Op::multiply:
      return a * b;
    case Op::divide:
      return a / b;
  }
  return {};
}

// Compares fields through bitsOf rather than with ==, so NaN payloads and the sign of zero are
// checked bit for bit. With ==, a NaN would be unequal to itself and -0 would equal +0.
void expectResults(const std::vector<OperationCase>& cases) {
  for (const OperationCase& c : cases)
    EXPECT_EQ(bitsOf(apply(c.op, c.a, c.b)), bitsOf(c.expected)) << c.what;
}

TEST(ExtendedArithmetic, RoundsToNearestWithTiesToEven) {
  // One ulp of 1 is 2^-63, because the 64-bit significand holds bits from 2^0 down to 2^-63, so
  // half an ulp is 2^-64. In the cancellation case, (1 + 2^-63) - 1 leaves exactly 2^-63, which is
  // field 0x3FFF - 63 with only the top bit set.
  const Extended halfUlpOfOne = bits(0x3FFF - 64, TOP);
  expectResults({
      {"1 + half an ulp stays 1 (even)", Op::add, ONE, halfUlpOfOne, ONE},
      {"odd + half an ulp rounds up to even", Op::add, bits(0x3FFF, TOP | 1), halfUlpOfOne,
       bits(0x3FFF, TOP | 2)},
      {"just above half an ulp rounds up", Op::add, ONE, bits(0x3FFF - 64, TOP | 1),
       bits(0x3FFF, TOP | 1)},
      {"a carry out of the significand", Op::add, bits(0x3FFF, ALL_ONES), halfUlpOfOne,
       bits(0x4000, TOP)},
      {"1/3", Op::divide, 1, 3, bits(0x3FFD, 0xAAAAAAAAAAAAAAAB)},
      {"2/3", Op::divide, 2, 3, bits(0x3FFE, 0xAAAAAAAAAAAAAAAB)},
      {"1/10", Op::divide, 1, 10, bits(0x3FFB, 0xCCCCCCCCCCCCCCCD)},
      {"a product rounded once", Op::multiply, bits(0x3FFF, ALL_ONES), bits(0x3FFF, ALL_ONES),
       bits(0x3FFF + 1, ALL_ONES - 1)},
      {"cancellation is exact", Op::subtract, bits(0x3FFF, TOP | 1), ONE, bits(0x3FFF - 63, TOP)},
  });
}

TEST(ExtendedArithmetic, OverflowGivesInfinityAndUnderflowDenormalsOrZero) {
  // SMALLEST_NORMAL / 2 is 2^-16383, below the normal range, so it is stored with field 0 and the
  // significand shifted right by one place. A denormal 3 times one half is 1.5 units, a tie that
  // rounds to the even 2. The smallest denormal halved, 0.5, ties down to 0.
  expectResults({
      {"the largest value doubled", Op::multiply, LARGEST, 2, INFINITY_},
      {"the largest value plus its half ulp rounds up", Op::add, LARGEST, bits(0x7FFE - 64, TOP),
       INFINITY_},
      {"a negative overflow", Op::divide, -LARGEST, bits(0x3FFE, TOP), -INFINITY_},
      {"half the smallest normal value is a denormal", Op::divide, SMALLEST_NORMAL, 2,
       bits(0x0000, TOP >> 1)},
      {"a denormal tie rounds to even", Op::multiply, bits(0x0000, 3), bits(0x3FFE, TOP),
       bits(0x0000, 2)},
      {"the smallest denormal halved is zero", Op::multiply, bits(0x0000, 1), bits(0x3FFE, TOP),
       bits(0x0000, 0)},
      {"a negative underflow keeps its sign", Op::divide, bits(0x8000, 1), 4, bits(0x8000, 0)},
      {"a denormal rounding up becomes the smallest normal", Op::multiply,
       bits(0x0000, ALL_ONES >> 1), bits(0x3FFF, TOP | 1), SMALLEST_NORMAL},
      {"a pseudo-denormal counts as a denormal", Op::add, bits(0x0000, TOP), 0, SMALLEST_NORMAL},
  });
}

TEST(ExtendedArithmetic, InvalidOperationsAndNaNsGiveTheX87NaNs) {
  const Extended quiet = bits(0x7FFF, TOP | (TOP >> 1) | 5);
  const Extended signalling = bits(0x7FFF, TOP | 7);
  const Extended signallingQuieted = bits(0x7FFF, TOP | (TOP >> 1) | 7);
  // An unnormal has a non-zero exponent field with the top significand bit clear.
  const Extended unnormal = bits(0x3FFF, TOP >> 1);
  // Per these cases, invalid operations give INDEFINITE, and a signalling NaN comes back with the
  // quiet bit TOP >> 1 set. A quiet NaN wins over a signalling one, and of two NaNs the larger
  // significand wins, or the positive one when they are equal. An unnormal or pseudo-infinity
  // operand is invalid even next to a NaN.
  expectResults({
      {"infinity - infinity", Op::subtract, INFINITY_, INFINITY_, INDEFINITE},
      {"0 * infinity", Op::multiply, 0, INFINITY_, INDEFINITE},
      {"0 / 0", Op::divide, 0, 0, INDEFINITE},
      {"infinity / infinity", Op::divide, -INFINITY_, INFINITY_, INDEFINITE},
      {"1 / 0", Op::divide, 1, 0, INFINITY_},
      {"-1 / 0", Op::divide, -1, 0, -INFINITY_},
      {"1 / -infinity", Op::divide, 1, -INFINITY_, bits(0x8000, 0)},
      {"x - x is +0", Op::subtract, ONE, ONE, 0},
      {"-0 + -0 is -0", Op::add, bits(0x8000, 0), bits(0x8000, 0), bits(0x8000, 0)},
      {"a NaN passes on", Op::add, 1, quiet, quiet},
      {"a NaN keeps its sign in a subtraction", Op::subtract, 1, -quiet, -quiet},
      {"a signalling NaN is quieted", Op::multiply, signalling, 2, signallingQuieted},
      {"the quiet NaN wins over the signalling one", Op::add, signalling, quiet, quiet},
      {"of two quiet NaNs the larger significand", Op::add, quiet,
       bits(0xFFFF, TOP | (TOP >> 1) | 9), bits(0xFFFF, TOP | (TOP >> 1) | 9)},
      {"equal NaNs: the positive one", Op::divide, -quiet, quiet, quiet},
      {"an unnormal operand is invalid", Op::add, unnormal, 1, INDEFINITE},
      {"a pseudo-infinity is invalid", Op::multiply, bits(0x7FFF, 0), 1, INDEFINITE},
      {"an unnormal beats a NaN", Op::add, unnormal, quiet, INDEFINITE},
  });
}

TEST(ExtendedArithmetic, ComparesByValue) {
  // -0 equals +0, and a pseudo-denormal equals the smallest normal value, because both are
  // compared by value. A NaN is false under every ordered operator and true only under !=.
  EXPECT_TRUE(bits(0x8000, 0) == 0);
  EXPECT_TRUE(bits(0x0000, 1) < SMALLEST_NORMAL);
  EXPECT_TRUE(bits(0x0000, TOP) == SMALLEST_NORMAL);  // a pseudo-denormal
  EXPECT_TRUE(-INFINITY_ < -LARGEST);
  EXPECT_TRUE(-2 < -1);
  EXPECT_FALSE(INDEFINITE == INDEFINITE);
  EXPECT_FALSE(INDEFINITE < 1);
  EXPECT_FALSE(INDEFINITE >= 1);
  EXPECT_TRUE(INDEFINITE != INDEFINITE);
  EXPECT_FALSE(bits(0x3FFF, TOP >> 1) == bits(0x3FFF, TOP >> 1));  // unnormals are unordered
}

TEST(ExtendedConversions, IntegersConvertExactly) {
  // Every 64-bit integer fits the 64-bit significand, so conversion never rounds. INT64_MIN is
  // -2^63, which is the sign bit with field 0x3FFF + 63 = 0x403E, giving 0xC03E.
  EXPECT_EQ(bitsOf(Extended(0)), (ExtendedBits{0x0000, 0}));
  EXPECT_EQ(bitsOf(Extended(-1)), (ExtendedBits{0xBFFF, TOP}));
  EXPECT_EQ(bitsOf(Extended(std::numeric_limits<std::int64_t>::min())),
            (ExtendedBits{0xC03E, TOP}));
  EXPECT_EQ(bitsOf(Extended(std::numeric_limits<std::uint64_t>::max())),
            (ExtendedBits{0x403E, ALL_ONES}));
  EXPECT_EQ(bitsOf(Extended(std::int16_t{-32768})), (ExtendedBits{0xC00E, TOP}));
}

TEST(ExtendedConversions, RoundToIntegralKeepsSignsAndSpecialValues) {
  // Ties go to even, so 2.5 gives 2 and -3.5 gives -4, and -0.5 gives -0 because the sign is kept.
  // bits(0x403D, ALL_ONES) is 2^63 - 0.5, a tie between the odd 2^63 - 1 and the even 2^63, so it
  // rounds up to 2^63.
  EXPECT_EQ(bitsOf(roundToIntegral(-0.5_ext)), (ExtendedBits{0x8000, 0}));
  EXPECT_EQ(bitsOf(roundToIntegral(bits(0x0000, 5))), (ExtendedBits{0x0000, 0}));
  EXPECT_EQ(bitsOf(roundToIntegral(2.5_ext)), bitsOf(Extended(2)));
  EXPECT_EQ(bitsOf(roundToIntegral(-3.5_ext)), bitsOf(Extended(-4)));
  EXPECT_EQ(bitsOf(roundToIntegral(bits(0x403D, ALL_ONES))), bitsOf(bits(0x403E, TOP)));
  // A signalling NaN comes back quieted, while an unnormal gives INDEFINITE, or -32768 when
  // rounded to a 16-bit integer.
  EXPECT_EQ(bitsOf(roundToIntegral(bits(0x7FFF, TOP | 1))),
            (ExtendedBits{0x7FFF, TOP | (TOP >> 1) | 1}));
  EXPECT_EQ(bitsOf(roundToIntegral(bits(0x3FFF, 1))), bitsOf(INDEFINITE));
  EXPECT_EQ(roundToInt16(bits(0x3FFF, 1)), -32768);  // an unnormal
  EXPECT_EQ(roundToInt64(bits(0x0000, TOP)), 0);     // a pseudo-denormal
}

}  // namespace
}  // namespace kestrune
