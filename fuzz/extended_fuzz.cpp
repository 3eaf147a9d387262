// libFuzzer target: the software Extended against the x87 under the numeric
// mode. The first 20 bytes are two operands as they stand (any pattern);
// two more give a power of ten to scale by; the rest feed the operand
// generator of the unit test, which places second operands at the range
// edges and on ties. Any differing bit stops the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "extended_operands.h"
#include "x87_reference.h"

namespace {

using kestrune::Extended;

Extended operandAt(const std::uint8_t* data) {
  std::uint64_t significand = 0;
  std::uint16_t signExponent = 0;
  std::memcpy(&significand, data, sizeof significand);
  std::memcpy(&signExponent, data + 8, sizeof signExponent);
  return Extended::fromBits(signExponent, significand);
}

[[noreturn]] void reportDifference(Extended a, Extended b, const std::string& operations) {
  std::fprintf(stderr, "differs from the x87: {0x%04X, 0x%016llX} and {0x%04X, 0x%016llX}: %s\n",
               a.signExponent(), static_cast<unsigned long long>(a.significand()), b.signExponent(),
               static_cast<unsigned long long>(b.significand()), operations.c_str());
  std::abort();
}

void checkPair(Extended a, Extended b) {
  const std::string differing = kestrune::x87::differingOperations(a, b);
  if (!differing.empty()) reportDifference(a, b, differing);
}

void checkScaling(Extended a, int p) {
  if (!kestrune::x87::sameBits(kestrune::scaleByPowerOfTen(a, p),
                               kestrune::x87::scaleByPowerOfTen(a, p)))
    reportDifference(a, p, "scale by 10^" + std::to_string(p));
}

/// 64-bit words from the fuzzer's bytes, zeros once they run out.
class ByteWords {
 public:
  ByteWords(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint64_t operator()() {
    std::uint64_t word = 0;
    const std::size_t take = size_ - used_ < 8 ? size_ - used_ : 8;
    std::memcpy(&word, data_ + used_, take);
    used_ += take;
    return word;
  }
  bool exhausted() const { return used_ == size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kestrune::x87::NumericMode mode;
  if (size < 20) return 0;
  const Extended a = operandAt(data);
  const Extended b = operandAt(data + 10);
  checkPair(a, b);
  checkPair(b, a);
  if (size < 22) return 0;
  std::int16_t power = 0;
  std::memcpy(&power, data + 20, sizeof power);
  checkScaling(a, power % 9000);
  ByteWords words(data + 22, size - 22);
  kestrune::testing::OperandSource<ByteWords> source(words);
  while (!words.exhausted()) {
    const auto [x, y] = source.pair();
    checkPair(x, y);
  }
  return 0;
}
