#include "numtext/number_parse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "extended_testing.h"

namespace kestrune {
namespace {

using testing::ExactInteger;
using testing::nearestExtendedBits;
using testing::powerOfTwo;

const Extended TWO_POW_127 = powerOfTwo(127);
const Extended NEGATIVE_ZERO = -0.0_ext;

struct ParseCase {
  std::string text;
  Extended expected;
};

/// `prefix`, then `count` copies of `repeated`, then `suffix`.
std::string run(std::string_view prefix, std::size_t count, char repeated,
                std::string_view suffix = {}) {
  return std::string(prefix).append(count, repeated).append(suffix);
}

/// 10^835 as the parser builds it from the table bits of 835: 10^3, then
/// times 10^64, 10^256 and 10^512, rounding after each step.
Extended tenToThe835() {
  const auto& large = POWERS_OF_TEN.large;
  Extended power = 1000;
  power = power * large[3];
  power = power * large[5];
  power = power * large[6];
  return power;
}

void expectParses(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    // Bits, not values: a negative zero must stay negative, a positive one positive.
    const std::string shown =
        c.text.size() <= 40 ? c.text
                            : c.text.substr(0, 20) + "..." + c.text.substr(c.text.size() - 20);
    EXPECT_EQ(bitsOf(parseNumber(c.text)), bitsOf(c.expected)) << "text \"" << shown << "\"";
  }
}

TEST(ParseNumber, DecimalLiterals) {
  expectParses({
      {"", 0},
      {" 3", 3},
      {"\t5", 5},
      {"\n5", 5},
      {" \t\n 6", 6},
      {"\r5", 0},  // CR is not skipped
      {"3abc", 3},
      {"-2", -2},
      {"+7", 7},
      {"2.5", 2.5_ext},
      {".5", 0.5_ext},
      {"5.", 5},
      {"007", 7},
      {"1.2.3", 1.2_ext},
      {"1e2", 100},
      {"1d2", 100},
      {"1D+2", 100},
      {"1E-2", 0.01_ext},
      {"0.05", 0.05_ext},
      {"000.00125", 0.00125_ext},
      {"2.5e", 2.5_ext},
      {"2.5e+", 2.5_ext},
      {"2.5e-", 2.5_ext},
      {"1,2", 1},
      {"3 4", 3},
      {"1e2.5", 100},
      {"-.5e1", -5},
      {"4+5", 4},
  });
}

TEST(ParseNumber, TextsWithoutDigitsGiveZeroWithTheirSign) {
  expectParses({
      {"   ", 0},
      {".", 0},
      {"abc", 0},
      {"e5", 0},
      {"+", 0},
      {"-", NEGATIVE_ZERO},
      {"- 5", NEGATIVE_ZERO},
      {"-.e5", NEGATIVE_ZERO},
      {"+-5", 0},  // a sign only as the very first byte
      {"-0", NEGATIVE_ZERO},
      {"-0.000e7", NEGATIVE_ZERO},
      {"0e5000", 0},
      {"-0e-5000", NEGATIVE_ZERO},
  });
}

TEST(ParseNumber, KeepsEighteenSignificantDigitsAndDropsTheRestUnrounded) {
  expectParses({
      {"123456789012345678", 123456789012345678.0_ext},
      {"1234567890123456789", 1234567890123456780.0_ext},
      {"1234567890123456789999", 1234567890123456780000.0_ext},
      {"999999999999999999", 999999999999999999.0_ext},
      {"9999999999999999999", 9999999999999999990.0_ext},
      {"0.00001234567890123456789", 123456789012345678.0_ext / 1e22_ext},
      {"12345678901234567.89", 123456789012345678.0_ext / 10.0_ext},
  });
  // The 18 kept digits are divided by 10^18 in one rounded step.
  EXPECT_EQ(bitsOf(parseNumber("0.1234567890123456789")),
            bitsOf(123456789012345678.0_ext / 1e18_ext));
}

/// M * 10^p the long way: the power from scaleByPowerOfTen, then one
/// rounded Extended product or quotient.
Extended scaledTheLongWay(std::uint64_t digits, int p) {
  if (p == 0) return digits;
  const Extended power = scaleByPowerOfTen(1, p < 0 ? -p : p);
  return p > 0 ? Extended(digits) * power : Extended(digits) / power;
}

// The short cuts for digits times an exact power must give the same bits
// as the long way, around every edge: 64 bits full, the largest exact power,
// quotients that round up into the next binade.
TEST(ParseNumber, EveryMantissaAndPowerGivesTheBitsOfOneRoundedOperation) {
  std::mt19937_64 generator(20261213);
  std::vector<std::uint64_t> mantissas = {1,
                                          5,
                                          9,
                                          25,
                                          999999999999999999ULL,
                                          100000000000000000ULL,
                                          184467440737095516ULL,
                                          18446744073709551ULL,
                                          7450580596923828125ULL / 10};
  for (std::uint64_t bound = 10; bound <= 1000000000000000000ULL; bound *= 10) {
    std::uniform_int_distribution<std::uint64_t> pick(1, bound - 1);
    for (int i = 0; i < 60; ++i) mantissas.push_back(pick(generator));
  }
  for (const std::uint64_t m : mantissas) {
    for (int p = -40; p <= 40; ++p) {
      const std::string text = std::to_string(m) + "e" + std::to_string(p);
      ASSERT_EQ(bitsOf(parseNumber(text)), bitsOf(scaledTheLongWay(m, p))) << text;
      ASSERT_EQ(bitsOf(parseNumber("-" + text)), bitsOf(-scaledTheLongWay(m, p))) << text;
    }
  }
}

// The same digits written with a point, leading zeros or more than 18
// digits land on the same M and p.
TEST(ParseNumber, PointAndZerosOnlyMoveThePower) {
  const struct {
    std::string text;
    std::uint64_t digits;
    int p;
  } cases[] = {
      {"2.5", 25, -1},
      {"000.000125", 125, -6},
      {".000000000000000000000000001", 1, -27},
      {"0.0000000000000000000000000001", 1, -28},
      {"12.345678901234567890123", 123456789012345678, -16},
      {"123456789012345678901234e-10", 123456789012345678, -4},
      {"184467440737095516.15e1", 184467440737095516, 1},
      {"184467440737095517e1", 184467440737095517, 1},
      {"99999999999999999.9", 999999999999999999, -1},
      {"1.e5", 1, 5},
      {"00001000", 1000, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bitsOf(parseNumber(c.text)), bitsOf(scaledTheLongWay(c.digits, c.p))) << c.text;
}

TEST(ParseNumber, MagnitudesFromTenToThe4932AreTwoToThe127) {
  expectParses({
      {"1e4932", TWO_POW_127},
      {"0.1e4933", TWO_POW_127},
      {"10e4931", TWO_POW_127},
      {"1e99999", TWO_POW_127},
      {"1e9999", TWO_POW_127},
      {"-1e5000", -TWO_POW_127},
      {"-1234e4930", -TWO_POW_127},
  });
  EXPECT_EQ(TWO_POW_127, 170141183460469231731687303715884105728.0_ext);
}

TEST(ParseNumber, TenToThe4931IsBuiltFromTheLargePowersStepByStep) {
  // 10^4096 times the rounded product 10^3 * 10^64 * 10^256 * 10^512.
  const Extended expected = 1 * (POWERS_OF_TEN.large[9] * tenToThe835());
  EXPECT_EQ(bitsOf(parseNumber("1e4931")), bitsOf(expected));
  EXPECT_TRUE(parseNumber("9.99e4931") < std::numeric_limits<Extended>::infinity());
}

TEST(ParseNumber, TinyMagnitudesGiveZero) {
  expectParses({
      {"1e-9999", 0},
      {"1e-4933", 0},
      {"0.1e-4932", 0},  // K = -4932, but |p| = 4933 makes the power infinite
      {"1.5e-4932", 0},  // the same through two digits
      {"3.3621031431120935e-4932", 0},
      {"-1e-4933", NEGATIVE_ZERO},
  });
  // One below that boundary the division still yields a denormal.
  const Extended denormal = parseNumber("1e-4932");
  EXPECT_GT(denormal, 0);
  EXPECT_LT(denormal, std::numeric_limits<Extended>::min());
}

TEST(ParseNumber, ExponentDigitsSaturateAt9999) {
  // 9990 zeros after the point put the first digit at 10^-9991; the
  // saturated exponent 9999 brings it back to 10^8 whatever was written.
  const std::string tiny = run(".", 9990, '0', "1e");
  expectParses({
      {tiny + "9999", 1e8_ext},
      {tiny + "10000", 1e8_ext},
      {tiny + "12345", 1e8_ext},
      {tiny + "99999", 1e8_ext},
      {tiny + "100001", 1e8_ext},
      {tiny + "9998", 1e7_ext},
  });
  // 9991 digits put the first one at 10^9990; -9999 takes it to 10^-9.
  const std::string huge = run("1", 9990, '0', "e-");
  expectParses({
      {huge + "9999", 1e-9_ext},
      {huge + "100000", 1e-9_ext},
  });
}

TEST(ParseNumber, DigitsBeyondAnyLimitAreStillCounted) {
  const std::string manyDigits(40000, '7');
  EXPECT_EQ(parseNumber(manyDigits), TWO_POW_127);
  EXPECT_EQ(parseNumber(run("0.", 40000, '0', "5")), 0);
  EXPECT_EQ(parseNumber(manyDigits + "e-9999"), TWO_POW_127);
}

TEST(ParseNumber, RadixLiterals) {
  expectParses({
      {"&", 0},
      {"&H", 0},
      {"&HG", 0},
      {"&9", 0},
      {"& 5", 0},
      {"&H1F", 31},
      {"&hff", 255},
      {"&hFf", 255},
      {"&10", 8},
      {"&17", 15},
      {"&O17", 15},
      {"&o17", 15},
      {"&Q17", 15},
      {"&q17", 15},
      {"&18", 1},
      {"&B101", 5},
      {"&b1012", 5},
      {"&B2", 0},
      {" \t&H10", 16},
      {"&H7FFF", 32767},
      {"&H8000", -32768},
      {"&HFFFF", -1},
      {"&HFFFF&", 65535},
      {"&HFFFF?", 65535},
      {"&H0FFFF", 65535},
      {"&H10000", 65536},
      {"&H7FFFFFFF", 2147483647},
      {"&H80000000", -2147483648.0_ext},
      {"&HFFFFFFFF", -1},
      {"&HFFFFFFFF&", -1},
      {"&HFFFFFFFF&&", 4294967295.0_ext},
      {"&H0FFFFFFFF", 4294967295.0_ext},
      {"&HFFFFFFFF?", 4294967295.0_ext},
      {"&H100000000", 4294967296.0_ext},
      {"&HFFFFFFFFFFFFFFFF", -1},
      {"&H7FFFFFFFFFFFFFFF?", 9223372036854775807.0_ext},
      {"&H8000000000000000", -9223372036854775808.0_ext},
      {"&H8000000000000000?", 0},
      {"&HFFFFFFFFFFFFFFFF?", 0},
      {"&H10000000000000000", 0},
      {"-&H10", NEGATIVE_ZERO},  // a sign belongs to decimal literals only
  });
}

TEST(ParseNumber, RadixSuffixesAndSignRules) {
  expectParses({
      {"&H8000%", -32768},
      {"&H8000&", 32768},
      {"&H8000&x", 32768},  // a lone "&" is taken even with a byte behind it
      {"&H8000&&", 32768},
      {"&H8000?", 32768},
      {"&H8000??", 32768},
      {"&H8000???", 32768},
      {"&H8000!", -32768},
      {"&H08000", 32768},
      {"&H0FFFFFFFF&", 4294967295.0_ext},
      {"&H80000000&", -2147483648.0_ext},
      {"&H80000000%", -2147483648.0_ext},
      {"&H80000000&&", 2147483648.0_ext},
      {"&H80000000?", 2147483648.0_ext},
      {"&HFFFFFFFFFFFFFFFF&", -1},
      {"&HFFFFFFFFFFFFFFFF&&", -1},
      {"&H0FFFFFFFFFFFFFFFF", -1},  // 64 set bits read as a signed value
      {"&H1FFFF", 131071},
      {"&H18000", 98304},  // bit 15 counts only below 65536
      {"&O100000", 32768 - 65536},
      {"&B1111111111111111", -1},
  });
}

TEST(ParseNumber, RadixDigitsStopAtSixtyFourBits) {
  const std::string sixteenF(16, 'F');
  const std::string sixtyFourOnes(64, '1');
  expectParses({
      // base 16: 16 digits fill the 64 bits; leading zeros never overflow
      {"&H" + sixteenF, -1},
      {run("&H1", 15, '0'), 1152921504606846976.0_ext},
      {run("&H1", 16, '0'), 0},
      {"&H000" + sixteenF, -1},
      {"&H" + sixteenF + "0", 0},
      // base 8: the 22nd digit may only be 1
      {run("&O1", 21, '7'), -1},
      {run("&O2", 21, '0'), 0},
      {run("&O7", 21, '7'), 0},
      {run("&O", 21, '7'), 9223372036854775807.0_ext},
      {"&O37777777777", -1},                // 32 bits, read as signed
      {"&O40000000000", 4294967296.0_ext},  // the 33rd bit
      {"&O77777777777", 8589934591.0_ext},
      // base 2
      {"&B" + sixtyFourOnes, -1},
      {run("&B1", 64, '0'), 0},
      {"&B0" + sixtyFourOnes, -1},
      {run("&B1", 63, '0'), -9223372036854775808.0_ext},
      {run("&B1", 32, '0'), 4294967296.0_ext},
      {run("&B1", 31, '0'), -2147483648.0_ext},
  });
}

TEST(ParseNumber, IntegersUpToTenToTheEighteenAreExact) {
  std::mt19937_64 generator(20240607);
  std::vector<std::uint64_t> values = {0, 1, 9, 10, 999999999999999999ULL, 1000000000000000000ULL};
  for (std::uint64_t digits = 1; digits <= 18; ++digits) {
    std::uint64_t bound = 1;
    for (std::uint64_t i = 0; i < digits; ++i) bound *= 10;
    std::uniform_int_distribution<std::uint64_t> pick(0, bound);
    for (int i = 0; i < 200; ++i) values.push_back(pick(generator));
  }
  for (const std::uint64_t n : values) {
    const std::string text = std::to_string(n);
    EXPECT_EQ(parseNumber(text), static_cast<Extended>(n)) << text;
    EXPECT_EQ(parseNumber("-" + text), -static_cast<Extended>(n)) << text;
  }
}

// ---------------------------------------------------------------------------
// The power-of-ten table, proved against exact arithmetic.

TEST(PowersOfTen, SmallPowersAreExact) {
  std::uint32_t power = 1;
  for (const std::uint32_t entry : POWERS_OF_TEN.small) {
    EXPECT_EQ(entry, power);
    power *= 10;
  }
}

TEST(PowersOfTen, LargePowersAreTheNearestExtendedValues) {
  for (std::size_t k = 0; k < POWERS_OF_TEN.large.size(); ++k) {
    const int exponent = 8 << k;
    EXPECT_EQ(bitsOf(POWERS_OF_TEN.large[k]),
              nearestExtendedBits(ExactInteger::powerOfTen(exponent)))
        << "10^" << exponent;
  }
  EXPECT_EQ(POWERS_OF_TEN.large[0], 1e8_ext);
  EXPECT_EQ(POWERS_OF_TEN.large[1], 1e16_ext);
}

TEST(PowersOfTen, LimitIsTenToTheEighteenExactly) {
  EXPECT_EQ(bitsOf(POWERS_OF_TEN.limit), nearestExtendedBits(ExactInteger::powerOfTen(18)));
  EXPECT_EQ(POWERS_OF_TEN.limit, 1000000000000000000.0_ext);
}

TEST(PowersOfTen, TheBigIntegerRoundsToNearestTiesToEven) {
  struct RoundingCase {
    int power;             // 2^power plus
    std::uint32_t addend;  // this
    ExtendedBits expected;
  };
  constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
  const std::vector<RoundingCase> cases = {
      {64, 1, {16383 + 64, TOP}},      // halfway, even below: down
      {64, 3, {16383 + 64, TOP + 2}},  // halfway, odd below: up
      {65, 1, {16383 + 65, TOP}},      // below halfway: down
      {65, 3, {16383 + 65, TOP + 1}},  // above halfway: up
      {65, 2, {16383 + 65, TOP}},      // halfway, even below: down
      {65, 6, {16383 + 65, TOP + 2}},  // halfway, odd below: up
  };
  for (const RoundingCase& c : cases) {
    ExactInteger n(1);
    for (int i = 0; i < c.power; ++i) n.multiplyAdd(2, 0);
    n.multiplyAdd(1, c.addend);
    EXPECT_EQ(nearestExtendedBits(n), c.expected) << "2^" << c.power << " + " << c.addend;
  }
  // 2^65 - 1: 65 ones round up and carry into the exponent.
  ExactInteger ones(1);
  for (int i = 1; i < 65; ++i) ones.multiplyAdd(2, 1);
  EXPECT_EQ(nearestExtendedBits(ones), (ExtendedBits{16383 + 65, TOP}));
  // Cross-checks with the compiler's correctly rounded literals.
  EXPECT_EQ(nearestExtendedBits(ExactInteger::powerOfTen(20)), bitsOf(1e20_ext));
  EXPECT_EQ(nearestExtendedBits(ExactInteger::powerOfTen(28)), bitsOf(1e28_ext));
  EXPECT_EQ(nearestExtendedBits(ExactInteger::powerOfTen(4000)), bitsOf(1e4000_ext));
}

// ---------------------------------------------------------------------------
// Scaling

TEST(ScaleByPowerOfTen, ZeroPowerReturnsTheValue) {
  EXPECT_EQ(scaleByPowerOfTen(3.25_ext, 0), 3.25_ext);
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(NEGATIVE_ZERO, 0)), bitsOf(NEGATIVE_ZERO));
}

TEST(ScaleByPowerOfTen, SmallPowersMultiplyAndDivideOnce) {
  EXPECT_EQ(scaleByPowerOfTen(3, 1), 30);
  EXPECT_EQ(scaleByPowerOfTen(3, 7), 30000000);
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(3, -1)), bitsOf(0.3_ext));
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(1, -7)), bitsOf(1e-7_ext));
  EXPECT_EQ(scaleByPowerOfTen(1, 8), 1e8_ext);
  EXPECT_EQ(scaleByPowerOfTen(5, 16), 5e16_ext);
}

TEST(ScaleByPowerOfTen, BuildsThePowerFromTheTableBits) {
  // a = 835: 10^3, then 10^64, 10^256, 10^512 in that order.
  const Extended power = tenToThe835();
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(2, 835)), bitsOf(2 * power));
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(2, -835)), bitsOf(2 / power));
}

TEST(ScaleByPowerOfTen, PowersBeyond4096TakeOutTenToThe4096First) {
  const Extended largest = POWERS_OF_TEN.large[9];
  const Extended tiny = powerOfTwo(-16000);
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(tiny, 4097)), bitsOf((tiny * largest) * 10));
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(tiny, 4096)), bitsOf(tiny * largest));
  const Extended big = powerOfTwo(16000);
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(big, -4097)), bitsOf((big / largest) / 10));
  EXPECT_EQ(bitsOf(scaleByPowerOfTen(big, -4104)), bitsOf((big / largest) / 1e8_ext));
}

TEST(ScaleByPowerOfTen, PowersPastTheRangeOverflow) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  EXPECT_EQ(scaleByPowerOfTen(1, 4933), infinity);
  EXPECT_LT(scaleByPowerOfTen(1, 4932), infinity);
  EXPECT_EQ(scaleByPowerOfTen(1, 20000), infinity);
  EXPECT_EQ(scaleByPowerOfTen(1, -20000), 0);
  EXPECT_EQ(scaleByPowerOfTen(1, std::numeric_limits<int>::max()), infinity);
  EXPECT_EQ(scaleByPowerOfTen(1, std::numeric_limits<int>::min()), 0);
}

}  // namespace
}  // namespace kestrune
