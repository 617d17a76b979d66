#pragma once

#include <array>
#include <cstdint>

#include "measure/text/extended.h"

namespace tavo {

// Powers of ten in extended precision, as the number texts use them.
//
// A power 10^n is never computed with pow: every table entry is the extended
// value nearest to its power (ties to even), written out as an exact hex
// literal. 10^0 .. 10^27 are exact (5^27 < 2^64); the rest are rounded once.
// The tables were produced with exact integer arithmetic, and the unit test
// re-derives every entry the same way.
//
// A power beyond the small table is taken apart into up to three factors,
// 10^n = 10^(n mod 32) * 10^(32 * ((n div 32) mod 16)) * 10^(512 * (n div 512)),
// so that any power the extended range can need comes from 58 stored values.

// 10^n for n = 0 .. 31.
inline constexpr std::array<Extended, 32> kSmallPowersOfTen{
    0x8.000000000000000p-3L, // 10^0
    0xa.000000000000000p+0L, // 10^1
    0xc.800000000000000p+3L, // 10^2
    0xf.a00000000000000p+6L, // 10^3
    0x9.c40000000000000p+10L, // 10^4
    0xc.350000000000000p+13L, // 10^5
    0xf.424000000000000p+16L, // 10^6
    0x9.896800000000000p+20L, // 10^7
    0xb.ebc200000000000p+23L, // 10^8
    0xe.e6b280000000000p+26L, // 10^9
    0x9.502f90000000000p+30L, // 10^10
    0xb.a43b74000000000p+33L, // 10^11
    0xe.8d4a51000000000p+36L, // 10^12
    0x9.184e72a00000000p+40L, // 10^13
    0xb.5e620f480000000p+43L, // 10^14
    0xe.35fa931a0000000p+46L, // 10^15
    0x8.e1bc9bf04000000p+50L, // 10^16
    0xb.1a2bc2ec5000000p+53L, // 10^17
    0xd.e0b6b3a76400000p+56L, // 10^18
    0x8.ac7230489e80000p+60L, // 10^19
    0xa.d78ebc5ac620000p+63L, // 10^20
    0xd.8d726b7177a8000p+66L, // 10^21
    0x8.78678326eac9000p+70L, // 10^22
    0xa.968163f0a57b400p+73L, // 10^23
    0xd.3c21bcecceda100p+76L, // 10^24
    0x8.4595161401484a0p+80L, // 10^25
    0xa.56fa5b99019a5c8p+83L, // 10^26
    0xc.ecb8f27f4200f3ap+86L, // 10^27
    0x8.13f3978f8940984p+90L, // 10^28
    0xa.18f07d736b90be5p+93L, // 10^29
    0xc.9f2c9cd04674edfp+96L, // 10^30
    0xf.c6f7c4045812296p+99L, // 10^31
};

// 10^(32 * k) for k = 0 .. 15.
inline constexpr std::array<Extended, 16> kMediumPowersOfTen{
    0x8.000000000000000p-3L, // 10^0
    0x9.dc5ada82b70b59ep+103L, // 10^32
    0xc.2781f49ffcfa6d5p+209L, // 10^64
    0xe.fb3ab16c59b14a3p+315L, // 10^96
    0x9.3ba47c980e98ce0p+422L, // 10^128
    0xb.616a12b7fe617aap+528L, // 10^160
    0xe.070f78d3927556bp+634L, // 10^192
    0x8.a5296ffe33cc930p+741L, // 10^224
    0xa.a7eebfb9df9de8ep+847L, // 10^256
    0xd.226fc195c6a2f8cp+953L, // 10^288
    0x8.1842f29f2cce376p+1060L, // 10^320
    0x9.fa42700db900ad2p+1166L, // 10^352
    0xc.4c5e310aef8aa17p+1272L, // 10^384
    0xf.28a9c07e9b09c59p+1378L, // 10^416
    0x9.57a4ae1ebf7f3d4p+1485L, // 10^448
    0xb.83ed8dc0795a262p+1591L, // 10^480
};

// 10^(512 * k) for k = 0 .. 9. 10^5120 lies beyond the extended range
// (largest finite value about 1.19 * 10^4932), so its nearest value is infinity.
inline constexpr std::array<Extended, 10> kLargePowersOfTen{
    0x8.000000000000000p-3L, // 10^0
    0xe.319a0aea60e91c7p+1697L, // 10^512
    0xc.976758681750c17p+3398L, // 10^1024
    0xb.2b8353b3993a7e4p+5099L, // 10^1536
    0x9.e8b3b5dc53d5de5p+6800L, // 10^2048
    0x8.ca554c020a1f0a6p+8501L, // 10^2560
    0xf.9895d25d88b5a8bp+10201L, // 10^3072
    0xd.d5dc8a2bf27f3f8p+11902L, // 10^3584
    0xc.46052028a20979bp+13603L, // 10^4096
    0xa.e3511626ed559f0p+15304L, // 10^4608
};

// value * 10^n for n > 0, value / 10^(-n) for n < 0, value for n = 0.
// The factors are applied one after the other in the order above, each product
// or quotient rounded to extended; a factor that is exactly 1 is skipped.
// Beyond the large table the factor is infinity: a quotient becomes zero and a
// product is no longer finite, as the IEEE rules for infinity say.
Extended ScaleByPowerOfTen(Extended value, std::int64_t n);

} // namespace tavo
