// libFuzzer target for the number text operations: any bytes go through the
// parser and the field cutter, and any ten bytes read as an Extended go
// through the formatter. Build by hand, for example:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc \
//     fuzz/number_text_fuzz.cpp src/numtext/number_parse.cpp \
//     src/numtext/number_format.cpp src/numtext/reply_fields.cpp \
//     src/numtext/integer_conversion.cpp src/numtext/extended.cpp \
//     -o number_text_fuzz
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz_support.h"
#include "numtext/integer_conversion.h"
#include "numtext/number_format.h"
#include "numtext/number_parse.h"
#include "numtext/reply_fields.h"

namespace {

using kestrune::fuzz::require;

/// Every screen form fits the 7-digit layout and ends in one blank.
void checkScreenForm(kestrune::Extended value) {
  const kestrune::Text text = kestrune::formatNumber(value, 7);
  require(text.size() >= 3 && text.size() <= 16);
  require(text.back() == ' ');
  require(text.front() == ' ' || text.front() == '-');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const kestrune::Extended parsed = kestrune::parseNumber(text);
  checkScreenForm(parsed);
  (void)kestrune::roundToInt16(parsed);
  (void)kestrune::roundToInt64(parsed);

  const kestrune::Text field = kestrune::firstField(text);
  require(field.size() <= text.size());
  const int fieldNumber = size > 0 ? data[0] % 8 : 1;
  require(kestrune::commaField(text, fieldNumber).size() <= text.size());

  if (size >= 10) {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;
    std::memcpy(&significand, data, sizeof significand);
    std::memcpy(&signExponent, data + 8, sizeof signExponent);
    const kestrune::Extended value = kestrune::Extended::fromBits(signExponent, significand);
    checkScreenForm(value);
    for (int digits = 1; digits <= 18; ++digits) (void)kestrune::formatNumber(value, digits);
  }
  return 0;
}
