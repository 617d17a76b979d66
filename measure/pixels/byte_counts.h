#pragma once

#include <cstdint>

// Counting bytes and bits many at a time with SSE2, part of every x86-64
// processor: the kernels the row counters of every reader share.
namespace tavo {

// The set bits of a word.
inline unsigned PopCount64(std::uint64_t x)
{
    // Without a hardware popcount in the baseline instruction set this beats
    // the library call __builtin_popcountll turns into.
    x = x - ((x >> 1) & 0x5555555555555555);
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

// Set bits among the first `bits` bits, most significant bit of each byte
// first; reads ceil(bits / 8) bytes.
std::uint64_t CountSetBits(const std::uint8_t* bytes, std::uint64_t bits);

// The sum of table[byte] over n bytes.
std::uint64_t CountThroughTable(const std::uint8_t* bytes, std::uint64_t n,
                                const std::uint8_t* table);

// Bytes equal to one of the first `count` values of few (count 1 to 4).
std::uint64_t CountEqualBytes(const std::uint8_t* bytes, std::uint64_t n,
                              const std::uint8_t* few, int count);

} // namespace tavo
