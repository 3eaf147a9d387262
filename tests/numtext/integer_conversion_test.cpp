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

TEST(RoundToInt16, RoundsHalvesToEven) {
  const std::vector<ConversionCase> cases = {
      {0, 0},         {-0.0L, 0},        {0.4L, 0},        {0.5L, 0},           {0.6L, 1},
      {1.5L, 2},      {2.5L, 2},         {3.5L, 4},        {-0.5L, 0},          {-1.5L, -2},
      {-2.5L, -2},    {2.4999L, 2},      {7, 7},           {32766.5L, 32766},   {-32767.5L, -32768},
      {32767, 32767}, {32767.4L, 32767}, {-32768, -32768}, {-32768.5L, -32768},
  };
  for (const ConversionCase& c : cases)
    EXPECT_EQ(roundToInt16(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(RoundToInt16, OutOfRangeAndNotANumberGiveTheMostNegativeValue) {
  for (const Extended value : {32767.5L, 32768.0L, 65535.0L, -32768.6L, -32769.0L, 1e30L, -1e30L,
                               INFINITE, -INFINITE, NOT_A_NUMBER, -NOT_A_NUMBER})
    EXPECT_EQ(roundToInt16(value), -32768) << static_cast<double>(value);
}

TEST(RoundToInt64, RoundsHalvesToEven) {
  const std::vector<ConversionCase> cases = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {-2.5L, -2},
      {-3.5L, -4},
      {4503599627370496.5L, 4503599627370496},  // 2^52 + 0.5: exact in an Extended
      {4503599627370497.5L, 4503599627370498},
      {4611686018427387903.5L, 4611686018427387904},                       // 2^62 - 0.5
      {9223372036854775807.0L, std::numeric_limits<std::int64_t>::max()},  // 2^63 - 1 is exact
      {-9223372036854775808.0L, std::numeric_limits<std::int64_t>::min()},
      {9223372036854775806.0L, 9223372036854775806},
      {65536.0L * 65536 * 65536, 281474976710656},
  };
  for (const ConversionCase& c : cases)
    EXPECT_EQ(roundToInt64(c.value), c.expected) << static_cast<double>(c.value);
}

TEST(RoundToInt64, OutOfRangeAndNotANumberGiveTheMostNegativeValue) {
  constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
  const Extended twoToThe63 = testing::powerOfTwo(63);
  for (const Extended value : {twoToThe63, twoToThe63 * 2, -twoToThe63 - 1, -twoToThe63 * 2, 1e19L,
                               -1e19L, 1e4000L, INFINITE, -INFINITE, NOT_A_NUMBER})
    EXPECT_EQ(roundToInt64(value), lowest) << static_cast<double>(value);
  // 2^63 - 0.5 lies halfway; the even neighbour 2^63 is out of range.
  EXPECT_EQ(roundToInt64(twoToThe63 - 0.5L), lowest);
  EXPECT_EQ(roundToInt64(twoToThe63 - 1), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(roundToInt64(-twoToThe63), lowest);
}

TEST(RoundToInt64, ListCountTakesTheLowSixteenBits) {
  // The list loader keeps the low 16 bits of the 64-bit conversion.
  EXPECT_EQ(static_cast<std::int16_t>(roundToInt64(65538.0L)), 2);
  EXPECT_EQ(static_cast<std::int16_t>(roundToInt64(-1.0L)), -1);
}

TEST(RoundHalfEven, KeepsTheSignOfZeroAndPassesSpecialValues) {
  EXPECT_TRUE(std::signbit(roundHalfEven(-0.3L)));
  EXPECT_FALSE(std::signbit(roundHalfEven(0.3L)));
  EXPECT_EQ(roundHalfEven(1e30L), 1e30L);
  EXPECT_EQ(roundHalfEven(INFINITE), INFINITE);
  EXPECT_TRUE(std::isnan(roundHalfEven(NOT_A_NUMBER)));
  EXPECT_EQ(roundHalfEven(0.49999999999999999995L), 0);
}

}  // namespace
}  // namespace kestrune
