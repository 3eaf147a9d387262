/*
 * Checks the conversions from Extended to 16-bit and 64-bit integers and to an integral Extended.
 * Halves go to the even neighbour, and a result outside the target range, an infinity or a NaN
 * gives the most negative value of the target type. Each case feeds one value, compares exactly
 * and prints the value on failure.
 */
#include "numtext/integer_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "extended_testing.h"

namespace kestrune {
namespace {

constexpr Extended INFINITE = std::numeric_limits<Extended>::infinity();
const Extended NOT_A_NUMBER = std::numeric_limits<Extended>::quiet_NaN();

struct ConversionCase {
  Extended value;
  std::int64_t expected;
};

// 32766.5 goes down to the even 32766 and -32767.5 to the even -32768, both still in range.
TEST(RoundToInt16, RoundsHalvesToEven) {
  const std::vector<ConversionCase> cases = {
      {0, 0},
      {-0.0_ext, 0},
      {0.4_ext, 0},
      {0.5_ext, 0},
      {0.6_ext, 1},
      {1.5_ext, 2},
      {2.5_ext, 2},
      {3.5_ext, 4},
      {-0.5_ext, 0},
      {-1.5_ext, -2},
      {-2.5_ext, -2},
      {2.4999_ext, 2},
      {7, 7},
      {32766.5_ext, 32766},
      {-32767.5_ext, -32768},
      {32767, 32767},
      {32767.4_ext, 32767},
      {-32768, -32768},
      {-32768.5_ext, -32768},
  };
  for (const ConversionCase& c : cases) EXPECT_EQ(roundToInt16(c.value), c.expected) << c.value;
}

// 32767.5 rounds to the even 32768, which is out of range, so even a value below the limit gives
// -32768. -32768.6 rounds to -32769, also out of range.
TEST(RoundToInt16, OutOfRangeAndNotANumberGiveTheMostNegativeValue) {
  for (const Extended value :
       {32767.5_ext, 32768.0_ext, 65535.0_ext, -32768.6_ext, -32769.0_ext, 1e30_ext, -1e30_ext,
        INFINITE, -INFINITE, NOT_A_NUMBER, -NOT_A_NUMBER})
    EXPECT_EQ(roundToInt16(value), -32768) << value;
}

// The 64-bit significand holds each integer plus a half below 2^62 exactly, so these are true
// ties: 2^52 + 1.5 rounds up to the even 2^52 + 2.
TEST(RoundToInt64, RoundsHalvesToEven) {
  const std::vector<ConversionCase> cases = {
      {0.5_ext, 0},
      {1.5_ext, 2},
      {2.5_ext, 2},
      {-2.5_ext, -2},
      {-3.5_ext, -4},
      {4503599627370496.5_ext, 4503599627370496},  // 2^52 + 0.5: exact in an Extended
      {4503599627370497.5_ext, 4503599627370498},
      {4611686018427387903.5_ext, 4611686018427387904},                       // 2^62 - 0.5
      {9223372036854775807.0_ext, std::numeric_limits<std::int64_t>::max()},  // 2^63 - 1 is exact
      {-9223372036854775808.0_ext, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775806.0_ext, 9223372036854775806},
      {65536.0_ext * 65536 * 65536, 281474976710656},
  };
  for (const ConversionCase& c : cases) EXPECT_EQ(roundToInt64(c.value), c.expected) << c.value;
}

TEST(RoundToInt64, OutOfRangeAndNotANumberGiveTheMostNegativeValue) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const Extended twoToThe63 = testing::powerOfTwo(63);
  for (const Extended value : {twoToThe63, twoToThe63 * 2, -twoToThe63 - 1, -twoToThe63 * 2,
                               1e19_ext, -1e19_ext, 1e4000_ext, INFINITE, -INFINITE, NOT_A_NUMBER})
    EXPECT_EQ(roundToInt64(value), lowest) << value;
  // 2^63 - 0.5 lies halfway; the even neighbour 2^63 is out of range.
  EXPECT_EQ(roundToInt64(twoToThe63 - 0.5_ext), lowest);
  // 2^63 - 1 is exact in an Extended and is the largest int64, so it converts unchanged; -2^63 is
  // the lowest value itself.
  EXPECT_EQ(roundToInt64(twoToThe63 - 1), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(roundToInt64(-twoToThe63), lowest);
}

// 65538 is 2^16 + 2, so its low 16 bits are 2. -1 has all 64 bits set, so its low 16 read back as
// -1.
TEST(RoundToInt64, ListCountTakesTheLowSixteenBits) {
  // The list loader keeps the low 16 bits of the 64-bit conversion.
  EXPECT_EQ(static_cast<std::int16_t>(roundToInt64(65538.0_ext)), 2);
  EXPECT_EQ(static_cast<std::int16_t>(roundToInt64(-1.0_ext)), -1);
}

// Rounding -0.3 gives negative zero, so the sign bit survives although the value compares equal to
// zero. 1e30 is already integral and infinity passes unchanged.
TEST(RoundHalfEven, KeepsTheSignOfZeroAndPassesSpecialValues) {
  EXPECT_TRUE(roundToIntegral(-0.3_ext).signBit());
  EXPECT_FALSE(roundToIntegral(0.3_ext).signBit());
  EXPECT_EQ(roundToIntegral(1e30_ext), 1e30_ext);
  EXPECT_EQ(roundToIntegral(INFINITE), INFINITE);
  EXPECT_TRUE(isNotANumber(roundToIntegral(NOT_A_NUMBER)));
  // The literal rounds to an Extended just below one half, so there is no tie and the result is
  // zero.
  EXPECT_EQ(roundToIntegral(0.49999999999999999995_ext), 0);
}

}  // namespace
}  // namespace kestrune
