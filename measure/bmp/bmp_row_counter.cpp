/*
 * Counts the black pixels of a stored bitmap row without unpacking it to colours. The RowCounter
 * constructor turns a pixel format into one counting method plus the mask, key bytes or tables
 * which that method needs; Count then only picks the matching loop and changes nothing in the
 * object. The vector loops take whole blocks through unaligned loads and leave the remainder to
 * narrower steps, so a row may start at any address and nothing past its last pixel's byte is
 * read. Loop conditions are written as "remaining >= block" on unsigned values, which holds up
 * because the position never passes the end.
 */
#include "bmp/bmp_row_counter.h"

#include "bmp/zero_triples_avx2.h"

#include <cstring>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace tavo::bmp {

namespace {

// Copying with memcpy allows any alignment, which a cast pointer would not; 8 bytes must be
// readable.
std::uint64_t Load64(const std::uint8_t* at)
{
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

unsigned PopCount64(std::uint64_t x)
{
    // Without a hardware popcount in the baseline instruction set this beats
    // the library call __builtin_popcountll turns into.
    x = x - ((x >> 1) & 0x5555555555555555);
    // Fields of 2 bits become fields of 4. A byte 0xFF goes 0xAA, 0x44, 0x08 through the three
    // steps.
    x = (x & 0x3333333333333333) + ((x >> 2) & 0x3333333333333333);
    // Masking once after the addition is enough: a sum is at most 8 and fits its 4 bits.
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0F;
    // The multiplication gathers all eight byte counts in the top byte; their sum, at most 64,
    // cannot overflow it.
    return static_cast<unsigned>((x * 0x0101010101010101) >> 56);
}

std::uint64_t SumBytes(__m128i byteCounts)
{
    // Adds up each half's eight bytes into a 64-bit lane. A lane holds at most 8 * 255 = 2040, so
    // reading its low 32 bits loses nothing.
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
    // SSE2 has no shift of single bytes, so this shifts 64-bit lanes; the masks here and below
    // remove the bits that cross over from a neighbouring byte.
    v = _mm_sub_epi8(v, _mm_and_si128(_mm_srli_epi64(v, 1), m1));
    v = _mm_add_epi8(_mm_and_si128(v, m2), _mm_and_si128(_mm_srli_epi64(v, 2), m2));
    v = _mm_and_si128(_mm_add_epi8(v, _mm_srli_epi64(v, 4)), m4);
    return _mm_sad_epu8(v, _mm_setzero_si128());
}

// Carry-save adder: a + b + c = 2 * high + low, bit by bit.
void CarrySave(__m128i& high, __m128i& low, __m128i a, __m128i b, __m128i c)
{
    // The inputs are copies, so callers may pass the same variable as low and as a. Bits 1, 1, 0
    // give high 1 and low 0; bits 1, 1, 1 give 1 in both.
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
    // After each round the bits seen so far equal 16 * total + 8 * eights + 4 * fours + 2 * twos +
    // ones, counting the set bits of each vector. The order of the adders matters: each takes in
    // two carries of the weight it accumulates.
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
    // Until here total counted sixteens; each leftover vector is now added with its own weight.
    total = _mm_slli_epi64(total, 4);
    total = _mm_add_epi64(total, _mm_slli_epi64(PopCount128(eights), 3));
    total = _mm_add_epi64(total, _mm_slli_epi64(PopCount128(fours), 2));
    total = _mm_add_epi64(total, _mm_slli_epi64(PopCount128(twos), 1));
    total = _mm_add_epi64(total, PopCount128(ones));
    // Up to 15 blocks remain and count with weight one, so they must come after the shift above.
    for (; i < blocks; ++i)
        total = _mm_add_epi64(total, PopCount128(load(i)));
    alignas(16) std::uint64_t sums[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sums), total);
    return sums[0] + sums[1];
}

// Set bits among the first `bits` bits, most significant bit of each byte first.
std::uint64_t CountSetBits(const std::uint8_t* bytes, std::uint64_t bits)
{
    // For 205 bits there are 25 whole bytes: one 16-byte block, one 8-byte word and one single
    // byte, then 5 bits of the next byte.
    const std::uint64_t wholeBytes = bits / 8;
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    total += CountSetBitsOfBlocks(bytes, wholeBytes / 16);
    i = wholeBytes / 16 * 16;
    for (; wholeBytes - i >= 8; i += 8)
        total += PopCount64(Load64(bytes + i));
    for (; i < wholeBytes; ++i)
        total += PopCount64(bytes[i]);
    // Shifting right drops the padding in the low bits. With no bits left over the next byte is
    // not touched, as it may lie beyond the row.
    if (const unsigned rest = bits % 8; rest != 0)
        total += PopCount64(bytes[wholeBytes] >> (8 - rest));
    return total;
}

// Sums the table's entry for each byte, so an entry may stand for more than one pixel, as with two
// 4-bit pixels in a byte.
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

// Bytes equal to one of the first `count` values of few (count 1 to 4).
template <int Count>
std::uint64_t CountEqualBytes(const std::uint8_t* bytes, std::uint64_t n,
                              const std::uint8_t* few, const std::uint8_t* table)
{
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    __m128i keys[Count];
    for (int k = 0; k < Count; ++k)
        keys[k] = _mm_set1_epi8(static_cast<char>(few[k]));
    auto hits = [&keys](const std::uint8_t* at) { // -1 in each byte equal to a key
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hit = _mm_cmpeq_epi8(v, keys[0]);
        for (int k = 1; k < Count; ++k)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, keys[k]));
        return hit;
    };
    while (n - i >= 64) {
        // 64 bytes add at most 4 to a byte lane: 63 rounds fit in 255.
        __m128i lanes = _mm_setzero_si128();
        // Subtracting the -1 of a hit adds 1 to its lane. After 63 rounds a lane is at most 252,
        // and it is emptied into total before it could wrap.
        for (int round = 0; round < 63 && n - i >= 64; ++round, i += 64) {
            lanes = _mm_sub_epi8(lanes, hits(bytes + i));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 16));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 32));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 48));
        }
        total += SumBytes(lanes);
    }
    // Fewer than 64 bytes are left, so at most three blocks go into these lanes.
    if (n - i >= 16) {
        __m128i lanes = _mm_setzero_si128();
        for (; n - i >= 16; i += 16)
            lanes = _mm_sub_epi8(lanes, hits(bytes + i));
        total += SumBytes(lanes);
    }
    // The last 0 to 15 bytes use the table, which must call the same values black as the keys do;
    // the constructor fills both from the same test.
    return total + CountThroughTable(bytes + i, n - i, table);
}

std::uint64_t CountZeroWords16(const std::uint8_t* bytes, std::uint64_t pixels,
                               std::uint32_t colourBits)
{
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    // Bits outside the colour mask must not decide: with a mask of 0x7FFF a pixel of 0x8000 still
    // counts as black.
    const __m128i mask = _mm_set1_epi16(static_cast<short>(colourBits));
    const __m128i zero = _mm_setzero_si128();
    while (pixels - i >= 8) {
        __m128i lanes = _mm_setzero_si128(); // 16-bit lanes, at most 1 per block
        // The limit is 32767 because the widening below reads the lanes as signed; one more block
        // could turn a full lane negative.
        for (int block = 0; block < 32767 && pixels - i >= 8; ++block, i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(_mm_and_si128(v, mask), zero));
        }
        const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1)); // four 32-bit sums
        alignas(16) std::uint32_t sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
        // The first operand is widened so that the whole sum is done in 64 bits.
        total += std::uint64_t{sums[0]} + sums[1] + sums[2] + sums[3];
    }
    for (; i < pixels; ++i) {
        // Puts the low byte first: 0x34, 0x12 becomes 0x1234.
        const std::uint32_t value = bytes[2 * i] | std::uint32_t{bytes[2 * i + 1]} << 8;
        total += (value & colourBits) == 0;
    }
    return total;
}

std::uint64_t CountZeroTriples(const std::uint8_t* bytes, std::uint64_t pixels)
{
    std::uint64_t i = 0;
    // The wide version moves i past the pixels it has counted, possibly none, and the loops below
    // carry on from there.
    std::uint64_t total = CountZeroTriplesWide(bytes, pixels, i);
    // 16 pixels = 48 bytes: one bit per zero byte, then a pixel is black when
    // its three bits (at 3j, 3j+1, 3j+2) are all set. Paper has no zero byte
    // at all, so most blocks end at the first test.
    const __m128i zero = _mm_setzero_si128();
    constexpr std::uint64_t kFirstOfTriple = 0x0000249249249249; // bits 0, 3, ..., 45
    for (; pixels - i >= 16; i += 16) {
        const std::uint8_t* at = bytes + 3 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32));
        // A byte of the minimum is zero exactly when a, b or c has a zero at that position, so one
        // comparison covers all 48 bytes.
        const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), c);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) == 0)
            continue; // not a single zero byte in these 16 pixels
        // Bit k stands for byte k of the 48; each part has 16 bits and is widened before its
        // shift.
        const std::uint64_t zeros =
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))))
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)))) << 16
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero)))) << 32;
        // Zero bytes 3, 4 and 5 leave bit 3, which is pixel 1. Zero bytes 1, 2 and 3 leave bit 1,
        // which the mask drops because they straddle two pixels.
        total += PopCount64(zeros & (zeros >> 1) & (zeros >> 2) & kFirstOfTriple);
    }
    for (; i < pixels; ++i) {
        const std::uint8_t* at = bytes + 3 * i;
        total += (at[0] | at[1] | at[2]) == 0;
    }
    return total;
}

std::uint64_t CountZeroWords32(const std::uint8_t* bytes, std::uint64_t pixels,
                               std::uint32_t colourBits)
{
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    const __m128i mask = _mm_set1_epi32(static_cast<int>(colourBits));
    const __m128i zero = _mm_setzero_si128();
    // 32-bit lanes, at most 1 per block: 2^30 blocks before they could overflow.
    while (pixels - i >= 4) {
        __m128i lanes = _mm_setzero_si128();
        for (std::uint32_t block = 0; block < (1u << 30) && pixels - i >= 4; ++block, i += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 4 * i));
            // A comparison yields -1 for a black pixel, so subtracting it counts one up.
            lanes = _mm_sub_epi32(lanes, _mm_cmpeq_epi32(_mm_and_si128(v, mask), zero));
        }
        alignas(16) std::uint32_t sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
        total += std::uint64_t{sums[0]} + sums[1] + sums[2] + sums[3];
    }
    for (; i < pixels; ++i) {
        std::uint32_t value;
        std::memcpy(&value, bytes + 4 * i, sizeof value); // little-endian host
        total += (value & colourBits) == 0;
    }
    return total;
}

} // namespace

// Formats without a palette need only the colour mask and return early; indexed ones are
// classified by how many of their indices are black.
RowCounter::RowCounter(const PixelFormat& format)
{
    const int bits = format.BitCount();
    if (!format.IsIndexed()) {
        colourBits_ = format.ColourBits();
        method_ = bits == 16 ? Method::Words16 : bits == 24 ? Method::Triples24 : Method::Words32;
        return;
    }

    const int indices = 1 << bits;
    int blackIndices = 0;
    for (int i = 0; i < indices; ++i) {
        // Only the first kMaxFew black indices are stored, but counting goes on, since the choice
        // below needs the full number.
        if (format.IndexIsBlack(static_cast<unsigned>(i))) {
            if (blackIndices < kMaxFew)
                few_[static_cast<std::size_t>(blackIndices)] = static_cast<std::uint8_t>(i);
            ++blackIndices;
        }
    }
    for (int nibble = 0; nibble < 16; ++nibble)
        nibbleBlack_[static_cast<std::size_t>(nibble)] =
            format.IndexIsBlack(static_cast<unsigned>(nibble));
    // A 4-bit byte holds two pixels and gets 0 to 2: if only index 0 is black, 0x00 gives 2 and
    // 0x05 gives 1. Otherwise the byte is taken as one index.
    for (int byte = 0; byte < 256; ++byte) {
        byteTable_[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(
            bits == 4 ? nibbleBlack_[static_cast<std::size_t>(byte >> 4)]
                            + nibbleBlack_[static_cast<std::size_t>(byte & 15)]
                      : format.IndexIsBlack(static_cast<unsigned>(byte)));
    }

    // The order matters. With none and all ruled out, a 1-bit format has exactly one black index,
    // so testing index 1 settles it. The 4-bit case must precede the key bytes, which compare
    // whole bytes and would miss a pixel sharing its byte with another value.
    if (blackIndices == 0)
        method_ = Method::NoneBlack;
    else if (blackIndices == indices)
        method_ = Method::AllBlack;
    else if (bits == 1)
        method_ = format.IndexIsBlack(1) ? Method::SetBits : Method::ClearBits;
    else if (bits == 4)
        method_ = Method::NibbleTable;
    else if (blackIndices <= kMaxFew)
        method_ = Method::FewBytes;
    else
        method_ = Method::ByteTable;
    // May exceed kMaxFew, but Count reads it only for FewBytes, where it lies between 1 and
    // kMaxFew.
    fewCount_ = blackIndices;
}

std::uint64_t RowCounter::Count(const std::uint8_t* bytes, std::uint64_t pixels) const
{
    switch (method_) {
    case Method::NoneBlack:
        return 0;
    case Method::AllBlack:
        return pixels;
    case Method::SetBits:
        return CountSetBits(bytes, pixels);
    case Method::ClearBits:
        // Subtracting from pixels rather than from the bits of whole bytes keeps a row's padding
        // out of the result.
        return pixels - CountSetBits(bytes, pixels);
    case Method::NibbleTable: {
        const std::uint64_t total = CountThroughTable(bytes, pixels / 2, byteTable_.data());
        // An odd last pixel sits in the high nibble of its byte: for 7 pixels the table covers 3
        // bytes and this adds the top half of the fourth.
        return pixels % 2 == 0 ? total : total + nibbleBlack_[bytes[pixels / 2] >> 4];
    }
    case Method::FewBytes:
        // Turns the run-time number into a template argument, so each loop is built for a fixed
        // number of keys.
        switch (fewCount_) {
        case 1: return CountEqualBytes<1>(bytes, pixels, few_.data(), byteTable_.data());
        case 2: return CountEqualBytes<2>(bytes, pixels, few_.data(), byteTable_.data());
        case 3: return CountEqualBytes<3>(bytes, pixels, few_.data(), byteTable_.data());
        default: return CountEqualBytes<4>(bytes, pixels, few_.data(), byteTable_.data());
        }
    case Method::ByteTable:
        return CountThroughTable(bytes, pixels, byteTable_.data());
    case Method::Words16:
        return CountZeroWords16(bytes, pixels, colourBits_);
    case Method::Triples24:
        return CountZeroTriples(bytes, pixels);
    case Method::Words32:
        return CountZeroWords32(bytes, pixels, colourBits_);
    }
    return 0;
}

} // namespace tavo::bmp
