/*
 * Tests the screen form that formatNumber produces: a sign position holding a blank or '-', the
 * digits in plain or exponent form, and a closing blank. Fixed tables cover each form, the tie and
 * carry rules, special bit patterns and digit counts. Generated values then check size bounds, a
 * round trip from parsed text, a relative error bound, and byte-for-byte agreement with
 * reference::screenForm for every count from 1 to 18. Seeds are fixed, so each run sees the same
 * values.
 */
#include "numtext/number_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "extended_testing.h"
#include "format_reference.h"
#include "numtext/number_parse.h"

namespace kestrune {
namespace {

using testing::powerOfTwo;

// The explicit leading significand bit, set in every normal value.
constexpr std::uint64_t TOP_BIT = std::uint64_t{1} << 63;

struct FormatCase {
  Extended value;
  std::string text;
};

// One digit count is used for all cases; a failure names the value and count, and the loop carries
// on.
void expectFormats(int digitCount, const std::vector<FormatCase>& cases) {
  for (const FormatCase& c : cases) {
    EXPECT_EQ(formatNumber(c.value, digitCount), c.text)
        << "value " << c.value << " with " << digitCount << " digits";
  }
}

// 1234567.8 keeps seven digits and rounds up on its eighth. Values under 1 lose the zero before
// the point, as in " .5 ".
TEST(FormatNumber, PlainFormsWithSevenDigits) {
  expectFormats(7, {
                       {1, " 1 "},
                       {9, " 9 "},
                       {10, " 10 "},
                       {32767, " 32767 "},
                       {-1, "-1 "},
                       {9999999, " 9999999 "},
                       {1000000, " 1000000 "},
                       {1234567.8_ext, " 1234568 "},
                       {-2.25_ext, "-2.25 "},
                       {0.5_ext, " .5 "},
                       {0.0000005_ext, " .0000005 "},
                       {0.0000001_ext, " .0000001 "},
                       {1.0_ext / 3, " .3333333 "},
                       {2.0_ext / 3, " .6666667 "},
                       {-0.125_ext, "-.125 "},
                       {123.456_ext, " 123.456 "},
                       {1.5_ext, " 1.5 "},
                   });
}

// Exponent form takes over once the plain form would need more than seven places: 10000000 has
// eight digits before the point and 0.00000001 eight after it, while 0.0000001 still fits.
TEST(FormatNumber, ExponentFormsWithSevenDigits) {
  expectFormats(7, {
                       {10000000, " 1E+7 "},
                       {123456789, " 1.234568E+8 "},
                       {0.00000012_ext, " 1.2E-7 "},
                       {0.01234567_ext, " 1.234567E-2 "},
                       {0.00000001_ext, " 1E-8 "},
                       {1e20_ext, " 1E+20 "},
                       {-1e20_ext, "-1E+20 "},
                       {parseNumber("1e1000"), " 1E+1000 "},
                       {powerOfTwo(127), " 1.701412E+38 "},
                       {-1.234567e-1234_ext, "-1.234567E-1234 "},
                       {std::numeric_limits<Extended>::max(), " 1.189731E+4932 "},
                       {std::numeric_limits<Extended>::min(), " 3.362103E-4932 "},
                       {4294967295.0_ext, " 4.294967E+9 "},
                   });
}

TEST(FormatNumber, RoundingDigitAloneDecidesTiesToEven) {
  expectFormats(7, {
                       {1234566.5_ext, " 1234566 "},
                       {1234567.5_ext, " 1234568 "},
                       // The rounding digit is 5 and the kept 6 is even: the
                       // digits after the 5 do not count.
                       {1234566.50390625_ext, " 1234566 "},
                       {1234567.50390625_ext, " 1234568 "},
                       {1234566.4990234375_ext, " 1234566 "},
                       {1234566.6_ext, " 1234567 "},
                       {-1234566.5_ext, "-1234566 "},
                       {0.5_ext, " .5 "},
                   });
  // With one digit, 25 keeps its 2 on a rounding 5 because 2 is even, and since its point lies
  // past the single digit it shows as 2E+1.
  expectFormats(1, {{2.5_ext, " 2 "}, {3.5_ext, " 4 "}, {2.6_ext, " 3 "}, {25, " 2E+1 "}});
}

// 12345665 has an even 6 before the rounding 5 and stays, while 12345675 rounds its odd 7 up. In
// 12345665000000001 the trailing 1 after the 5 is ignored.
TEST(FormatNumber, WholeNumbersUpToEighteenDigits) {
  expectFormats(7, {
                       {12345665, " 1.234566E+7 "},
                       {12345675, " 1.234568E+7 "},
                       {12345665000000001, " 1.234566E+16 "},
                       {100000000000000000, " 1E+17 "},
                       {999999999999999999, " 1E+18 "},
                       {-999999949999999999, "-9.999999E+17 "},
                       {9223372036854775808.0_ext, " 9.223372E+18 "},
                   });
  expectFormats(18, {
                        {123456789012345678, " 123456789012345678 "},
                        {100000000000000000, " 100000000000000000 "},
                        {7, " 7 "},
                    });
}

TEST(FormatNumber, CarryOutOfTheFirstDigitRaisesTheExponent) {
  // 999999.95 rounds 9999999 up to 1000000, moving the point one place right, which still fits in
  // seven places; 9999999.5 moves it to eight and turns to exponent form.
  expectFormats(7, {
                       {9999999.5_ext, " 1E+7 "},
                       {99999995, " 1E+8 "},
                       {999999.95_ext, " 1000000 "},
                       {0.99999995_ext, " 1 "},
                       {0.099999995_ext, " .1 "},
                       {9.9999995e-9_ext, " 1E-8 "},
                       {-9999999.5_ext, "-1E+7 "},
                       {9.9999996e100_ext, " 1E+101 "},
                   });
}

TEST(FormatNumber, ValuesThatAreNoOrdinaryNumbers) {
  const Extended infinity = std::numeric_limits<Extended>::infinity();
  // Zero, NaNs, denormals, pseudo-denormals, unnormals and pseudo-infinity all show " 0 " with no
  // sign; infinities show the nines at E+998 with their sign.
  expectFormats(7, {
                       {0, " 0 "},
                       {-0.0_ext, " 0 "},
                       {infinity, " 9.999999E+998 "},
                       {-infinity, "-9.999999E+998 "},
                       {std::numeric_limits<Extended>::quiet_NaN(), " 0 "},
                       {-std::numeric_limits<Extended>::quiet_NaN(), " 0 "},
                       {std::numeric_limits<Extended>::denorm_min(), " 0 "},
                       {-std::numeric_limits<Extended>::denorm_min(), " 0 "},
                       // a pseudo-denormal: exponent field 0 with the leading bit set
                       {Extended::fromBits(0x0000, TOP_BIT | 5), " 0 "},
                       // the exponent field all ones: the top 16 bits of the
                       // significand alone tell infinity from a NaN
                       {Extended::fromBits(0x7FFF, TOP_BIT | 1), " 9.999999E+998 "},
                       {Extended::fromBits(0xFFFF, TOP_BIT | 0xFFFF), "-9.999999E+998 "},
                       {Extended::fromBits(0x7FFF, TOP_BIT | (std::uint64_t{1} << 48)), " 0 "},
                       {Extended::fromBits(0x7FFF, 0), " 0 "},  // pseudo-infinity
                       // unnormals: a non-zero exponent with the leading bit clear
                       {Extended::fromBits(0x3FFF, std::uint64_t{1} << 62), " 0 "},
                       {Extended::fromBits(0xBFFF, 0), " 0 "},
                   });
  // Three digits shorten the infinity form to three nines.
  expectFormats(3, {{infinity, " 9.99E+998 "}, {0, " 0 "}});
}

TEST(FormatNumber, EstimateOneTooHighBelowTenToTheMinus200IsCorrected) {
  // For these powers of two e * 19728 / 65536 lands one above the exponent of
  // the leading digit, so the first scaling yields only 17 digits.
  expectFormats(7, {
                       {powerOfTwo(-681), " 9.967195E-206 "},
                       {powerOfTwo(-16374), " 8.606984E-4930 "},
                       {-powerOfTwo(-681), "-9.967195E-206 "},
                   });
}

TEST(FormatNumber, OtherDigitCounts) {
  // With three digits .001 fits, but .0001 needs four places after the point and 1000 needs four
  // before it.
  expectFormats(3, {
                       {1.0_ext / 3, " .333 "},
                       {123456, " 1.23E+5 "},
                       {999, " 999 "},
                       {1000, " 1E+3 "},
                       {0.001_ext, " .001 "},
                       {0.0001_ext, " 1E-4 "},
                   });
  // 1e18 has 19 digits before the point, one more than the count.
  expectFormats(18, {
                        {123456789012345678.0_ext, " 123456789012345678 "},
                        {0.5_ext, " .5 "},
                        {1e17_ext, " 100000000000000000 "},
                        {1e18_ext, " 1E+18 "},
                    });
  expectFormats(16, {{0.1_ext, " .1 "}, {1.0_ext / 3, " .3333333333333333 "}});
  // Counts outside 1 to 18 are taken as the nearer end.
  expectFormats(0, {{2.6_ext, " 3 "}});
  expectFormats(-5, {{2.6_ext, " 3 "}});
  expectFormats(40, {{1.0_ext / 3, " .333333333333333333 "}});
}

// ---------------------------------------------------------------------------
// Properties over generated values

/// A random Extended with every field random: zeros, denormals, unnormals,
/// infinities and NaNs all turn up.
Extended anyBitPattern(std::mt19937_64& generator) {
  // The low 16 bits of the first word become the sign and exponent field; the second word becomes
  // the whole significand, leading bit included.
  const std::uint64_t fields = generator();
  return Extended::fromBits(static_cast<std::uint16_t>(fields), generator());
}

/// A random normal value from 2^-16270 to 2^16270 (about 10^-4898 to 10^4898).
Extended normalValue(std::mt19937_64& generator) {
  // The exponent is drawn inside the normal range with a margin at both ends and biased into the
  // field; the sign is drawn separately and the leading bit is forced on, so the value is always
  // normal.
  std::uniform_int_distribution<int> exponent(-16270, 16270);
  const auto field = static_cast<std::uint16_t>(exponent(generator) + EXTENDED_EXPONENT_BIAS);
  const std::uint16_t sign = (generator() & 1) != 0 ? 0x8000 : 0;
  return Extended::fromBits(static_cast<std::uint16_t>(field | sign), generator() | TOP_BIT);
}

// Half the values are arbitrary patterns and half normal values. Three bytes is the shortest form,
// " 0 ". Sixteen fits the longest seven-digit form, such as "-1.234567E-1234 ": sign, digit,
// point, six digits, E, exponent sign, four exponent digits and the blank.
TEST(FormatNumberProperties, SevenDigitsNeverTakeMoreThanSixteenBytes) {
  std::mt19937_64 generator(7);
  for (int i = 0; i < 100000; ++i) {
    const Extended value = i % 2 == 0 ? anyBitPattern(generator) : normalValue(generator);
    const Text text = formatNumber(value, 7);
    ASSERT_GE(text.size(), 3U);
    ASSERT_LE(text.size(), 16U) << text;
    ASSERT_EQ(text.back(), ' ') << text;
  }
}

/// The digits of a 7-digit decimal with its trailing zeros dropped, and the
/// power of ten of its first digit.
struct Decimal {
  // The significant digits, with leading and trailing zeros removed.
  std::string digits;
  int exponent;
};

/// Reads a screen form back into digits and exponent without the parser.
Decimal decimalOfScreenForm(const std::string& text) {
  // Drops the sign position and closing blank, splits off the exponent, then removes the point and
  // all leading and trailing zeros. In plain form the places before the point, less the leading
  // zeros removed, fix the power: " .0000005 " has none before the point and six leading zeros,
  // giving -7, while " 1000000 " has seven places, giving 6.
  std::string body = text.substr(1, text.size() - 2);  // no sign position, no blank
  int exponent = 0;
  if (const auto mark = body.find('E'); mark != std::string::npos) {
    exponent = std::stoi(body.substr(mark + 1));
    body.resize(mark);
  }
  const auto point = body.find('.');
  const int whole = static_cast<int>(point == std::string::npos ? body.size() : point);
  if (point != std::string::npos) body.erase(point, 1);
  const auto first = body.find_first_not_of('0');
  const int leadingZeros = static_cast<int>(first);
  body.erase(0, first);
  body.erase(body.find_last_not_of('0') + 1);
  // Exponent form has one digit before the point; plain form has `whole`.
  const bool exponentForm = text.find('E') != std::string::npos;
  return {body, exponentForm ? exponent : whole - 1 - leadingZeros};
}

// Each text d.ddddddEp has its first digit at 10^p, so after parsing and formatting with seven
// digits the shown digits and power must be the written ones.
TEST(FormatNumberProperties, ParsedSevenDigitDecimalsFormatBackToTheirDigits) {
  std::mt19937_64 generator(11);
  std::uniform_int_distribution<int> mantissa(1000000, 9999999);
  std::uniform_int_distribution<int> exponent(-4900, 4900);
  for (int i = 0; i < 20000; ++i) {
    std::string digits = std::to_string(mantissa(generator));
    const int power = exponent(generator);
    const std::string text =
        digits.substr(0, 1) + "." + digits.substr(1) + "E" + std::to_string(power);
    const Text screen = formatNumber(parseNumber(text), 7);
    // Trailing zeros are dropped here because decimalOfScreenForm drops them from the screen form.
    digits.erase(digits.find_last_not_of('0') + 1);
    const Decimal shown = decimalOfScreenForm(screen);
    ASSERT_EQ(shown.digits, digits) << text << " shows as " << screen;
    ASSERT_EQ(shown.exponent, power) << text << " shows as " << screen;
  }
}

// normalValue spans almost the whole normal range, so the bound is checked at every scale.
TEST(FormatNumberProperties, SevenDigitFormsStayWithinRoundingOfTheValue) {
  // Ties judged on one digit may drop up to 0.6 units of the last digit, so
  // the shown value is within 6e-7 of the value relative to it.
  std::mt19937_64 generator(13);
  for (int i = 0; i < 20000; ++i) {
    const Extended value = normalValue(generator);
    const Text screen = formatNumber(value, 7);
    const Decimal shown = decimalOfScreenForm(screen);
    // Rebuild the shown value as digits * 10^(exponent - digits + 1).
    const Extended shownValue =
        scaleByPowerOfTen(static_cast<Extended>(std::stoll(shown.digits)),
                          shown.exponent - static_cast<int>(shown.digits.size()) + 1);
    const Extended magnitude = value < 0 ? -value : value;
    const Extended difference = shownValue - magnitude;
    ASSERT_LE(difference < 0 ? -difference : difference, 6.0001e-7_ext * magnitude)
        << screen << " for a value near 2^" << (bitsOf(value).signExponent & 0x7FFF) - 16383;
    // normalValue never yields zero, so the sign position must show '-' exactly for negative
    // values.
    ASSERT_EQ(screen[0] == '-', value < 0) << screen;
  }
}

// The formatter's short cuts (whole numbers written straight out, the
// scaling done on the fields) must give what the steps give, byte for byte.
TEST(FormatNumberProperties, EveryValueAndDigitCountShowsAsTheStepsGive) {
  std::mt19937_64 generator(20261213);
  // Hand-picked ties, carries, neighbours of 10^18, 2^63, 2^64 and infinity start the list.
  std::vector<Extended> values = {0.5_ext,
                                  2.5_ext,
                                  1e-10_ext,
                                  9.9999999999e-11_ext,
                                  1e18_ext,
                                  999999999999999999.0_ext,
                                  123456789.0_ext,
                                  1234566.50390625_ext,
                                  9999999.5_ext,
                                  powerOfTwo(63),
                                  powerOfTwo(64),
                                  powerOfTwo(-34),
                                  std::numeric_limits<Extended>::infinity()};
  // Whole numbers reach 2 * 10^18, past the 18-digit boundary, and powers from -40 to 40 scale
  // them.
  std::uniform_int_distribution<std::uint64_t> whole(0, 2000000000000000000ULL);
  std::uniform_int_distribution<int> power(-40, 40);
  for (int i = 0; i < 3000; ++i) {
    // Shifting right by 0 to 63 places spreads the whole numbers over every magnitude down to
    // zero, so short whole numbers turn up as well as long ones.
    const auto w = whole(generator) >> (generator() % 64);
    values.push_back(static_cast<Extended>(w));
    // Dividing by 8 is exact, which gives negative values with a fraction in eighths.
    values.push_back(-static_cast<Extended>(w) / 8);
    values.push_back(scaleByPowerOfTen(static_cast<Extended>(w), power(generator)));
    values.push_back(normalValue(generator));
    values.push_back(anyBitPattern(generator));
  }
  // Few significand bits times an exact power: the scaled product can lie
  // exactly halfway between two 64-bit values.
  for (int odd = 1; odd < 64; odd += 2)
    for (int exponent = -70; exponent <= 62; ++exponent)
      values.push_back(static_cast<Extended>(odd) * powerOfTwo(exponent));
  // The list, ending with the odd multiples of 2^-70 to 2^62, is checked with every count from 1
  // to 18 against the reference, and ASSERT stops at the first byte mismatch.
  for (const Extended value : values) {
    for (int count = 1; count <= 18; ++count) {
      ASSERT_EQ(formatNumber(value, count), reference::screenForm(value, count))
          << "value " << value << " with " << count << " digits";
    }
  }
}

}  // namespace
}  // namespace kestrune
