// An unsigned integer of any size, and the Extended nearest to it: the exact
// arithmetic the tests check the number code against.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "numtext/extended.h"
#include "numtext/extended_bits.h"

namespace kestrune::testing {

/// An unsigned integer of any size, little-endian 32-bit limbs.
class ExactInteger {
 public:
  // limbs_ starts with one limb and no operation leaves it empty, so zero is a single zero limb.
  explicit ExactInteger(std::uint32_t value = 0) : limbs_{value} {}

  // Multiplies 1 by ten, exponent times over; an exponent of 0 or below gives 1.
  static ExactInteger powerOfTen(int exponent) {
    ExactInteger result(1);
    for (int i = 0; i < exponent; ++i) result.multiplyAdd(10, 0);
    return result;
  }

  /// this = this * factor + addend.
  void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
    // The addend enters as the first carry. Each limb times factor plus carry fits in 64 bits,
    // since (2^32-1)^2 + (2^32-1) = 2^64 - 2^32.
    std::uint64_t carry = addend;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    // A carry left over becomes a new top limb: 0xFFFFFFFF * 10 leaves limb 0xFFFFFFF6 and carry
    // 9, so a second limb 9 is pushed.
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  /// The value high * 2^64 + low.
  static ExactInteger ofWords(std::uint64_t high, std::uint64_t low) {
    ExactInteger result(0);
    for (const std::uint64_t word : {high, low}) {
      // Each word goes in through four shifts of 16 bits, with its high and low 32-bit halves as
      // the addends, because a factor of 2^32 would not fit the 32-bit parameter.
      result.multiplyAdd(0x10000, 0);
      result.multiplyAdd(0x10000, static_cast<std::uint32_t>(word >> 32));
      result.multiplyAdd(0x10000, 0);
      result.multiplyAdd(0x10000, static_cast<std::uint32_t>(word));
    }
    return result;
  }

  void add(const ExactInteger& other) {
    // Widens this to the longer operand so every limb of other is added; a carry out of the top
    // adds one more limb.
    if (limbs_.size() < other.limbs_.size()) limbs_.resize(other.limbs_.size(), 0);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::uint64_t sum =
          std::uint64_t{limbs_[i]} + (i < other.limbs_.size() ? other.limbs_[i] : 0) + carry;
      limbs_[i] = static_cast<std::uint32_t>(sum);
      carry = sum >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  /// this = this * other, limb by limb.
  void multiply(const ExactInteger& other) {
    // Schoolbook multiplication into a buffer as long as both operands together, which is enough
    // for the full product.
    std::vector<std::uint32_t> product(limbs_.size() + other.limbs_.size(), 0);
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      std::uint64_t carry = 0;
      for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
        // product[i+j] + limb * limb + carry is at most (2^32-1) + (2^32-1)^2 + (2^32-1) = 2^64 -
        // 1, so the sum never overflows.
        const std::uint64_t sum =
            product[i + j] + std::uint64_t{limbs_[i]} * other.limbs_[j] + carry;
        product[i + j] = static_cast<std::uint32_t>(sum);
        carry = sum >> 32;
      }
      // Row i's last carry goes to position i + n, which earlier rows stopped short of, so it is
      // still zero and is assigned rather than added.
      product[i + other.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    limbs_ = std::move(product);
    // Top limbs that stay zero, such as from multiplying by zero, are trimmed so that compare and
    // bitLength see the true length.
    trim();
  }

  void subtract(const ExactInteger& other) {  // other <= *this
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < limbs_.size(); ++i) {
      const std::int64_t difference =
          std::int64_t{limbs_[i]} - (i < other.limbs_.size() ? other.limbs_[i] : 0) - borrow;
      borrow = difference < 0 ? 1 : 0;
      // A negative difference gets 2^32 added back and borrows one from the next limb: 0 - 1 gives
      // -1, borrow 1, limb 0xFFFFFFFF.
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
  }

  int compare(const ExactInteger& other) const {
    // Assumes both values carry no zero top limbs, so that having more limbs means being larger;
    // otherwise it compares limbs from the top down.
    if (limbs_.size() != other.limbs_.size()) return limbs_.size() < other.limbs_.size() ? -1 : 1;
    for (std::size_t i = limbs_.size(); i-- > 0;)
      if (limbs_[i] != other.limbs_[i]) return limbs_[i] < other.limbs_[i] ? -1 : 1;
    return 0;
  }

  bool isZero() const { return limbs_.size() == 1 && limbs_[0] == 0; }

  int bitLength() const {
    // The full limbs below the top, plus the position of the top limb's highest set bit. Limbs {0,
    // 5} give 32 + 3 = 35, and zero gives 0.
    int length = static_cast<int>(limbs_.size() - 1) * 32;
    for (std::uint32_t top = limbs_.back(); top != 0; top >>= 1) ++length;
    return length;
  }

  bool bit(int index) const {
    if (index < 0) return false;
    const auto limb = static_cast<std::size_t>(index / 32);
    // A negative index, or one past the top limb, reads as 0, so the rounding code may ask for
    // positions outside the number.
    return limb < limbs_.size() && ((limbs_[limb] >> (index % 32)) & 1U) != 0;
  }

  bool anyBitBelow(int index) const {
    // A linear scan of bits 0 to index - 1; an index of 0 or below gives false.
    for (int i = 0; i < index; ++i)
      if (bit(i)) return true;
    return false;
  }

 private:
  void trim() {
    while (limbs_.size() > 1 && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

/// The fields of the Extended nearest to q * 2^scale, q > 0, ties to even;
/// `inexact` says that non-zero bits follow below q. Normal results only.
inline ExtendedBits nearestExtendedBits(const ExactInteger& q, bool inexact = false,
                                        int scale = 0) {
  const int length = q.bitLength();
  const int shift = length - 64;
  std::uint64_t significand = 0;
  // Takes the 64 bits from the top down. When q has fewer than 64 bits, shift is negative and the
  // low positions read as 0, so q is left-aligned: q = 5 has length 3 and shift -61, giving 5 <<
  // 61.
  for (int i = 63; i >= 0; --i) significand = (significand << 1) | (q.bit(shift + i) ? 1 : 0);
  // q lies in [2^(length-1), 2^length), so the leading bit has weight 2^(length-1), which is then
  // scaled by 2^scale.
  int exponent = length - 1 + scale;
  // Sticky covers every bit below the rounding bit at shift - 1, plus whatever the caller dropped
  // earlier.
  const bool sticky = inexact || q.anyBitBelow(shift - 1);
  // Rounds up when the first dropped bit is set and either something below it is set or the kept
  // significand is odd, so an exact tie goes to the even neighbour.
  if (q.bit(shift - 1) && (sticky || (significand & 1) != 0)) {
    // All 64 ones rounding up wraps to 0, so the significand becomes 2^63 and the exponent rises
    // by one.
    if (++significand == 0) {  // carried out of the top bit
      significand = std::uint64_t{1} << 63;
      ++exponent;
    }
  }
  // The biased field must fall strictly between 0 and EXTENDED_EXPONENT_MAX, which is the normal
  // range.
  const int field = exponent + EXTENDED_EXPONENT_BIAS;
  if (field <= 0 || field >= EXTENDED_EXPONENT_MAX) std::abort();  // not for tests' values
  return {static_cast<std::uint16_t>(field), significand};
}

}  // namespace kestrune::testing
