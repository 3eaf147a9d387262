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
#include "platform/wide_arithmetic.h"

namespace kestrune {
namespace {

constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
constexpr std::uint64_t ALL_ONES = ~std::uint64_t{0};

[[maybe_unused]] Extended bits(std::uint16_t signExponent, std::uint64_t significand) {
  return Extended::fromBits(signExponent, significand);
}

TEST(WideArithmetic, TheHalvesGiveTheSameProductsAndQuotients) {
  std::mt19937_64 words(128);
  std::vector<std::uint64_t> values = {0, 1, 2, TOP, TOP + 1, ALL_ONES, ALL_ONES - 1, 0xFFFFFFFF,
                                       0x100000000};
  for (int i = 0; i < 2000; ++i) values.push_back(words() >> (words() % 64));
  for (const std::uint64_t a : values) {
    for (const std::uint64_t b : {values[words() % values.size()], words(), ALL_ONES, TOP}) {
      const platform::Wide product = platform::multiplyWide(a, b);
      const platform::Wide halves = platform::multiplyWideByHalves(a, b);
      ASSERT_EQ(product.high, halves.high) << a << " * " << b;
      ASSERT_EQ(product.low, halves.low) << a << " * " << b;
      const std::uint64_t divisor = b | TOP;
      const std::uint64_t high = a % divisor;
      const platform::QuotientRemainder q = platform::divideWide(high, b, divisor);
      const platform::QuotientRemainder qHalves = platform::divideWideByHalves(high, b, divisor);
      ASSERT_EQ(q.quotient, qHalves.quotient) << high << ":" << b << " / " << divisor;
      ASSERT_EQ(q.remainder, qHalves.remainder) << high << ":" << b << " / " << divisor;
    }
  }
  const platform::Wide square = platform::multiplyWideByHalves(ALL_ONES, ALL_ONES);
  EXPECT_EQ(square.high, ALL_ONES - 1);
  EXPECT_EQ(square.low, 1U);
}

}  // namespace
}  // namespace kestrune
