// The software Extended against the x87 under the numeric mode, bit for bit,
// over generated operand pairs of every class.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "extended_operands.h"
#include "extended_testing.h"
#include "x87_reference.h"

namespace kestrune {
namespace {

/// Operand pairs per test: enough to meet every class, edge and tie many times.
constexpr int PAIRS = 400000;

// One mismatch kept for the report: the two operands and the names of the operations whose results
// differed.
struct Difference {
  Extended a;
  Extended b;
  std::string operations;
};

// Prints how many of `compared` pairs differed, then raises a separate failure for at most the
// first 20, so a broad mismatch does not flood the log, and fails once more unless the list is
// empty.
void reportDifferences(const std::vector<Difference>& differences, int compared) {
  std::printf("compared %d operand pairs with the x87: %zu differ\n", compared, differences.size());
  for (std::size_t i = 0; i < differences.size() && i < 20; ++i)
    ADD_FAILURE() << differences[i].a << " and " << differences[i].b << ": "
                  << differences[i].operations;
  EXPECT_TRUE(differences.empty());
}

TEST(ExtendedAgainstX87, EveryOperationGivesTheSameBitsOnGeneratedOperands) {
  // The mode object lives for the whole test body, so every comparison below runs while it exists.
  const x87::NumericMode mode;
  // A fixed seed makes a failing pair come back on every run.
  std::mt19937_64 words(20261213);
  testing::OperandSource source(words);
  std::vector<Difference> differences;
  for (int i = 0; i < PAIRS; ++i) {
    const auto [a, b] = source.pair();
    // An empty string means every operation the reference compares gave the same bits on both
    // sides.
    std::string differing = x87::differingOperations(a, b);
    if (!differing.empty()) differences.push_back({a, b, std::move(differing)});
  }
  reportDifferences(differences, PAIRS);
}

TEST(ExtendedAgainstX87, ScalingByPowersOfTenGivesTheSameBits) {
  const x87::NumericMode mode;
  std::mt19937_64 words(4933);
  testing::OperandSource source(words);
  std::uniform_int_distribution<int> power(-9000, 9000);
  std::vector<Difference> differences;
  constexpr int SCALINGS = 20000;
  for (int i = 0; i < SCALINGS; ++i) {
    // Only the first value of each generated pair is scaled.
    const Extended x = source.pair().first;
    // Every fourth scaling takes the draw modulo 40, which keeps the sign of a negative draw, so
    // powers from -39 to 39 come often; the rest spread from -9000 to 9000, far past the range
    // both ways.
    const int p = i % 4 == 0 ? power(words) % 40 : power(words);
    // On a difference the power is stored in the second operand slot as an Extended, so the shared
    // report can print it.
    if (!x87::sameBits(scaleByPowerOfTen(x, p), x87::scaleByPowerOfTen(x, p)))
      differences.push_back({x, p, "scale by 10^" + std::to_string(p)});
  }
  reportDifferences(differences, SCALINGS);
}

TEST(ExtendedAgainstX87, ChosenEdgesGiveTheSameBits) {
  const x87::NumericMode mode;
  constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
  // Beside zeros, ones and halves, the bit patterns are the smallest normal, the smallest and
  // largest denormals, a pseudo-denormal, the largest finite value and the start of its binade, a
  // negative NaN with its top two significand bits set, two unnormals, a pseudo-infinity, then
  // 2^63 and 2^63 - 1, 2^15 and the value just below it, and 2^-64 and the value just above 2^-63.
  const std::vector<Extended> edges = {0,
                                       -Extended(0),
                                       1,
                                       -1,
                                       Extended::fromBits(0x0001, TOP),
                                       Extended::fromBits(0x0000, 1),
                                       Extended::fromBits(0x0000, TOP - 1),
                                       Extended::fromBits(0x0000, TOP),
                                       Extended::fromBits(0x7FFE, ~std::uint64_t{0}),
                                       Extended::fromBits(0x7FFE, TOP),
                                       std::numeric_limits<Extended>::infinity(),
                                       -std::numeric_limits<Extended>::infinity(),
                                       std::numeric_limits<Extended>::quiet_NaN(),
                                       std::numeric_limits<Extended>::signaling_NaN(),
                                       Extended::fromBits(0xFFFF, TOP | (TOP >> 1)),
                                       Extended::fromBits(0x3FFF, 0),
                                       Extended::fromBits(0x7FFF, 0),
                                       Extended::fromBits(0x3FFF, TOP >> 1),
                                       0.5_ext,
                                       1.5_ext,
                                       2.5_ext,
                                       Extended::fromBits(0x403E, TOP),
                                       Extended::fromBits(0x403D, ~std::uint64_t{0}),
                                       Extended::fromBits(0x400E, TOP),
                                       Extended::fromBits(0x400D, ~std::uint64_t{0}),
                                       Extended::fromBits(0x3FBF, TOP),
                                       Extended::fromBits(0x3FC0, TOP | 1)};
  std::vector<Difference> differences;
  // Every ordered pair is compared, each edge with itself included, so 27 edges give 729
  // comparisons, the count passed to the report.
  for (const Extended a : edges) {
    for (const Extended b : edges) {
      std::string differing = x87::differingOperations(a, b);
      if (!differing.empty()) differences.push_back({a, b, std::move(differing)});
    }
  }
  reportDifferences(differences, static_cast<int>(edges.size() * edges.size()));
}

}  // namespace
}  // namespace kestrune
