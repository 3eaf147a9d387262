// Operand pairs for checking Extended arithmetic: every class of value
// (zeros, denormals, pseudo-denormals, normals, infinities, quiet and
// signalling NaNs, the patterns the x87 refuses), exponents at the edges of
// the range, significands that make exact ties, and second operands placed
// so that sums cancel and products and quotients land on the overflow and
// underflow edges.
#pragma once

#include <cstdint>
#include <utility>

#include "numtext/extended.h"

namespace kestrune::testing {

/// Draws operand pairs from any source of 64-bit words (a seeded generator
/// in the unit test, the fuzzer's bytes in the fuzz target).
template <class Words>
class OperandSource {
 public:
  explicit OperandSource(Words& words) : words_(words) {}

  std::pair<Extended, Extended> pair() {
    const Extended a = operand(anyField());
    return {a, operand(relatedField(a.signExponent() & 0x7FFF))};
  }

 private:
  static constexpr std::uint64_t TOP = std::uint64_t{1} << 63;
  static constexpr int BIAS = EXTENDED_EXPONENT_BIAS;

  std::uint64_t next() { return words_(); }
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  /// Mostly normal significands; some short ones, whose sums, products and
  /// denormal results fall exactly on ties.
  std::uint64_t significand() {
    switch (below(8)) {
      case 0:
        return TOP;
      case 1:
        return ~std::uint64_t{0};
      case 2:
        return TOP | (next() >> below(64));  // any length, often short
      case 3:
        return TOP | (std::uint64_t{1} << below(63));
      case 4:
        return TOP | ((next() >> below(64)) << below(64));  // a run in the middle
      default:
        return TOP | next();
    }
  }

  int clampField(int field) {
    if (field < 1) return 1;
    if (field > 0x7FFE) return 0x7FFE;
    return field;
  }

  int anyField() {
    switch (below(4)) {
      case 0:
        return 1 + below(80);  // the bottom of the normal range
      case 1:
        return 0x7FFE - below(80);  // the top
      case 2:
        return BIAS - 70 + below(140);  // around 1
      default:
        return 1 + below(0x7FFE);
    }
  }

  /// A field for the second operand that puts sums, products or quotients
  /// near the interesting places.
  int relatedField(int first) {
    const int offset = below(140) - 70;
    switch (below(6)) {
      case 0:
        return clampField(first + below(140) - 70);  // sums that round or cancel
      case 1:
        return clampField(2 * BIAS - 16382 - first + offset);  // products near underflow
      case 2:
        return clampField(3 * BIAS + 1 - first + offset);  // products near overflow
      case 3:
        return clampField(first + 16382 + offset);  // quotients near underflow
      case 4:
        return clampField(first - BIAS + offset);  // quotients near overflow
      default:
        return anyField();
    }
  }

  Extended withSign(std::uint16_t field, std::uint64_t significandBits) {
    const auto sign = static_cast<std::uint16_t>((next() & 1) != 0 ? 0x8000 : 0);
    return Extended::fromBits(static_cast<std::uint16_t>(sign | field), significandBits);
  }

  /// A value of any class; a normal one with the field given.
  Extended operand(int field) {
    const std::uint64_t payload = next() >> 2;
    switch (below(32)) {
      case 0:
        return withSign(0, 0);  // zero
      case 1:
      case 2:
        return withSign(0, significand() >> (1 + below(63)));  // denormal
      case 3:
        return withSign(0, significand());  // pseudo-denormal
      case 4:
        return withSign(0x7FFF, TOP);  // infinity
      case 5:
        return withSign(0x7FFF, TOP | (TOP >> 1) | payload);  // quiet NaN
      case 6:
        return withSign(0x7FFF, TOP | (payload == 0 ? 1 : payload));  // signalling NaN
      case 7:
        return withSign(static_cast<std::uint16_t>(1 + below(0x7FFE)),
                        significand() >> (1 + below(63)));  // unnormal
      case 8:
        return withSign(0x7FFF, next() >> 1);  // pseudo-infinity or pseudo-NaN
      case 9:
        return withSign(static_cast<std::uint16_t>(field), TOP | ((next() >> 1) & 7));
      default:
        return withSign(static_cast<std::uint16_t>(field), significand());
    }
  }

  Words& words_;
};

}  // namespace kestrune::testing
