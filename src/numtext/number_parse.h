// Turning a text into a number: decimal literals with sign, fraction and
// exponent, and "&" radix literals; plus the power-of-ten scaling that the
// decimal form and the screen form of numbers share.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "frame/basic_types.h"
#include "numtext/extended.h"

namespace kestrune {

/// The powers of ten that scaling is built from.
struct PowerOfTenTable {
  /// 10^0 to 10^7, exact.
  std::array<std::uint32_t, 8> small;
  /// 10^(8 * 2^k) for k = 0 to 9, each the Extended nearest to the exact
  /// power (10^8 and 10^16 are exact).
  std::array<Extended, 10> large;
  /// 10^18, exact: the first value with 19 digits.
  Extended limit;
};

/// The constant power-of-ten table. The large powers are written as their
/// exact bit patterns so that no compiler or library conversion decides them.
inline constexpr PowerOfTenTable POWERS_OF_TEN = {
    {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000},
    {
        Extended::fromBits(0x4019, 0xBEBC200000000000),  // 10^8
        Extended::fromBits(0x4034, 0x8E1BC9BF04000000),  // 10^16
        Extended::fromBits(0x4069, 0x9DC5ADA82B70B59E),  // 10^32
        Extended::fromBits(0x40D3, 0xC2781F49FFCFA6D5),  // 10^64
        Extended::fromBits(0x41A8, 0x93BA47C980E98CE0),  // 10^128
        Extended::fromBits(0x4351, 0xAA7EEBFB9DF9DE8E),  // 10^256
        Extended::fromBits(0x46A3, 0xE319A0AEA60E91C7),  // 10^512
        Extended::fromBits(0x4D48, 0xC976758681750C17),  // 10^1024
        Extended::fromBits(0x5A92, 0x9E8B3B5DC53D5DE5),  // 10^2048
        Extended::fromBits(0x7525, 0xC46052028A20979B),  // 10^4096
    },
    Extended::fromBits(0x403A, 0xDE0B6B3A76400000),  // 10^18
};

/// The number at the start of `text` (after blanks, TABs and LFs): a decimal
/// literal or a radix literal beginning with "&"; whatever follows it is
/// ignored. A text without a number, a radix literal beyond 64 bits and a
/// decimal too small for the scaling (below about 10^-4932) give zero; a
/// decimal at or above 10^4932 gives 2^127 with its sign. Never fails and
/// records nothing.
Extended parseNumber(std::string_view text);

/// x * 10^p, with 10^|p| built from POWERS_OF_TEN and each product rounded
/// on its own, then one rounded multiplication (p > 0) or division (p < 0).
/// Powers beyond the table's reach come out as infinity.
Extended scaleByPowerOfTen(Extended x, int p);

}  // namespace kestrune
