/*
 * Counts over long runs of bytes: set bits, bytes equal to one of a few values, and the sum of a
 * table entry per byte. The first two take the long stretch in SSE2 vectors and the remainder in
 * smaller steps, so the data needs neither alignment nor a length that is a multiple of 16; the
 * table sum goes byte by byte. Counters held in byte lanes are widened into 64-bit sums before
 * they can overflow.
 */
#include "measure/pixels/byte_counts.h"

#include <cstring>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace tavo {

namespace {

std::uint64_t Load64(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint64_t SumBytes(__m128i byteCounts)
{
    // Yields one sum per 8-byte half, at most 8 * 255 = 2040, so the low 32 bits of each half
    // suffice.
    const __m128i sums = _mm_sad_epu8(byteCounts, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums))
        + static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Set bits of a vector, as two 64-bit sums.
__m128i PopCount128(__m128i v)
{
    const __m128i m1 = _mm_set1_epi8(0x55);
    const __m128i m2 = _mm_set1_epi8(0x33);
    const __m128i m4 = _mm_set1_epi8(0x0F);
    // Counts build up in place, per pair of bits, then per 4 bits, then per byte: 0xFF becomes
    // 0xAA, 0x44, 0x08. The shifts work on 64-bit lanes and so cross byte borders; the masks
    // remove what comes in from the neighbouring byte.
    v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi64(v, 1), m1));
    v = _mm_add_epi8(_mm_and_si128(v, m2), _mm_and_si128(_mm_srli_epi64(v, 2), m2));
    v = _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi64(v, 4)), m4);
    return _mm_sad_epu8(v, _mm_setzero_si128());
}

// Carry-save adder: a + b + c = 2 * high + low, bit by bit.
void CarrySave(__m128i& high, __m128i& low, __m128i a, __m128i b, __m128i c)
{
    // a, b and c are copies, so a caller may pass the same variable as an input and as low.
    const __m128i u = _mm_xor_si128(a, b);
    high = _mm_or_si128(_mm_and_si128(a, b), _mm_and_si128(u, c));
    low = _mm_xor_si128(u, c);
}

// Set bits of 16-byte blocks, 16 blocks at a time (Harley-Seal): a tree of
// carry-save adders keeps ones, twos, fours and eights, and only the sixteens
// get a full population count.
std::uint64_t CountSetBitsOfBlocks(const std::uint8_t* bytes, std::uint64_t blocks)
{
    auto load = [bytes](std::uint64_t i) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
    };
    __m128i total = _mm_setzero_si128();
    __m128i ones = _mm_setzero_si128(), twos = ones, fours = ones, eights = ones;
    __m128i twosA, twosB, foursA, foursB, eightsA, eightsB, sixteens;
    std::uint64_t i = 0;
    // Between rounds ones, twos, fours and eights hold the bits not yet in total, at weights 1, 2,
    // 4 and 8, and carry them into the next round.
    for (; blocks - i >= 16; i += 16) {
        CarrySave(twosA, ones, ones, load(i), load(i + 1));
        CarrySave(twosB, ones, ones, load(i + 2), load(i + 3));
        CarrySave(foursA, twos, twos, twosA, twosB);
        CarrySave(twosA, ones, ones, load(i + 4), load(i + 5));
        CarrySave(twosB, ones, ones, load(i + 6), load(i + 7));
        CarrySave(foursB, twos, twos, twosA, twosB);
        CarrySave(eightsA, fours, fours, foursA, foursB);
        CarrySave(twosA, ones, ones, load(i + 8), load(i + 9));
        CarrySave(twosB, ones, ones, load(i + 10), load(i + 11));
        CarrySave(foursA, twos, twos, twosA, twosB);
        CarrySave(twosA, ones, ones, load(i + 12), load(i + 13));
        CarrySave(twosB, ones, ones, load(i + 14), load(i + 15));
        CarrySave(foursB, twos, twos, twosA, twosB);
        CarrySave(eightsB, fours, fours, foursA, foursB);
        CarrySave(sixteens, eights, eights, eightsA, eightsB);
        total = _mm_add_epi64(total, PopCount128(sixteens));
    }
    // Each bit in sixteens stood for 16 set bits: 16 blocks of 0xFF leave 128 bits there, and 128
    // * 16 = 2048. The blocks left over must be added after this scaling, as their bits count
    // singly.
    total = _mm_slli_epi64(total, 4);
    total = _mm_add_epi64(total, _mm_slli_epi64(PopCount128(eights), 3));
    total = _mm_add_epi64(total, _mm_slli_epi64(PopCount128(fours), 2));
    total = _mm_add_epi64(total, _mm_slli_epi64(PopCount128(twos), 1));
    total = _mm_add_epi64(total, PopCount128(ones));
    for (; i < blocks; ++i)
        total = _mm_add_epi64(total, PopCount128(load(i)));
    alignas(16) std::uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), total);
    return sums[0] + sums[1];
}

// Bytes equal to one of the first Count values of few.
template <int Count>
std::uint64_t CountEqualBytesOf(const std::uint8_t* bytes, std::uint64_t n,
                                const std::uint8_t* few)
{
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    __m128i keys[Count];
    for (int k = 0; k < Count; ++k)
        keys[k] = _mm_set1_epi8(static_cast<char>(few[k]));
    auto hits = [&keys](const std::uint8_t* at) { // -1 in each byte equal to a key
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit = _mm_cmpeq_epi8(v, keys[0]);
        // Joined by OR, so a byte counts once even if two keys are equal; the break in the last
        // loop does the same.
        for (int k = 1; k < Count; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, keys[k]));
        return hit;
    };
    while (n - i >= 64) {
        // 64 bytes add at most 4 to a byte lane: 63 rounds fit in 255.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 63 && n - i >= 64; ++round, i += 64) {
            lanes = _mm_sub_epi8(lanes, hits(bytes + i));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 16));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 32));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 48));
        }
        total += SumBytes(lanes);
    }
    // At most 3 vectors remain here, so no lane can overflow.
    if (n - i >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (; n - i >= 16; i += 16)
            lanes = _mm_sub_epi8(lanes, hits(bytes + i));
        total += SumBytes(lanes);
    }
    for (; i < n; ++i)
        for (int k = 0; k < Count; ++k)
            if (bytes[i] == few[k]) {
                ++total;
                break;
            }
    return total;
}

} // namespace

std::uint64_t CountSetBits(const std::uint8_t* bytes, std::uint64_t bits)
{
    const std::uint64_t wholeBytes = bits / 8;
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    total += CountSetBitsOfBlocks(bytes, wholeBytes / 16);
    i = wholeBytes / 16 * 16;
    for (; wholeBytes - i >= 8; i += 8)
        total += PopCount64(Load64(bytes + i));
    for (; i < wholeBytes; ++i)
        total += PopCount64(bytes[i]);
    // Bits count from the high end of a byte: for 20 bits, bytes[2] >> 4 keeps its top 4. Without
    // a rest that byte is not read, as it may lie past the end.
    if (const unsigned rest = bits % 8; rest != 0)
        total += PopCount64(bytes[wholeBytes] >> (8 - rest));
    return total;
}

// table must have an entry for each byte value that occurs, up to 256 of them.
std::uint64_t CountThroughTable(const std::uint8_t* bytes, std::uint64_t n,
                                const std::uint8_t* table)
{
    std::uint64_t a = 0, b = 0, c = 0, d = 0; // four sums, so the lookups overlap
    std::uint64_t i = 0;
    for (; n - i >= 4; i += 4) {
        a += table[bytes[i]];
        b += table[bytes[i + 1]];
        c += table[bytes[i + 2]];
        d += table[bytes[i + 3]];
    }
    for (; i < n; ++i)
        a += table[bytes[i]];
    return a + b + c + d;
}

std::uint64_t CountEqualBytes(const std::uint8_t* bytes, std::uint64_t n,
                              const std::uint8_t* few, int count)
{
    // count must be 1 to 4: anything but 1, 2 or 3 reads four values from few.
    switch (count) {
    case 1: return CountEqualBytesOf<1>(bytes, n, few);
    case 2: return CountEqualBytesOf<2>(bytes, n, few);
    case 3: return CountEqualBytesOf<3>(bytes, n, few);
    default: return CountEqualBytesOf<4>(bytes, n, few);
    }
}

} // namespace tavo
