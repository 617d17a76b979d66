/*
 * Counts black pixels in stored bitmap bytes with a strategy picked once per pixel format. The
 * RowCounter constructor turns the format's answers into lookup tables or a colour mask and
 * settles on one method; Count then only reads that state and branches on it. Direct-colour pixels
 * go to the vector loops here, which take whole blocks first and finish the remainder one pixel at
 * a time, so nothing past the last pixel is read. Indexed pixels go to shared byte and bit
 * counting helpers.
 */
#include "measure/formats/bmp/bmp_row_counter.h"

#include "measure/formats/bmp/zero_triples_avx2.h"
#include "measure/pixels/byte_counts.h"

#include <cstring>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace tavo::bmp {

namespace {

// A pixel counts when all bits selected by colourBits are zero; bits outside the mask are ignored.
// With colourBits 0x7FFF, the value 0x8000 counts as black.
std::uint64_t CountZeroWords16(const std::uint8_t* bytes, std::uint64_t pixels,
                               std::uint32_t colourBits)
{
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    const __m128i mask = _mm_set1_epi16(static_cast<short>(colourBits));
    const __m128i zero = _mm_setzero_si128();
    // i never exceeds pixels, so the unsigned difference cannot wrap.
    while (pixels - i >= 8) {
        __m128i lanes = _mm_setzero_si128(); // 16-bit lanes, at most 1 per block
        // The cap keeps each lane at 32767 or less, because the widening below reads lanes as
        // signed: 32768 would turn negative.
        for (int block = 0; block < 32767 && pixels - i >= 8; ++block, i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
            // A match is all ones, that is -1, so subtracting it adds one to the lane.
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(_mm_and_si128(v, mask), zero));
        }
        const __m128i pairs = _mm_madd_epi16(lanes, _mm_set1_epi16(1)); // four 32-bit sums
        alignas(16) std::uint32_t sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
        total += std::uint64_t{sums[0]} + sums[1] + sums[2] + sums[3];
    }
    for (; i < pixels; ++i) {
        const std::uint32_t value = bytes[2 * i] | std::uint32_t{bytes[2 * i + 1]} << 8;
        total += (value & colourBits) == 0;
    }
    return total;
}

std::uint64_t CountZeroTriples(const std::uint8_t* bytes, std::uint64_t pixels)
{
    std::uint64_t i = 0;
    // The loops below carry on from wherever i stands after this call.
    std::uint64_t total = CountZeroTriplesWide(bytes, pixels, i);
    // 16 pixels = 48 bytes: one bit per zero byte, then a pixel is black when
    // its three bits (at 3j, 3j+1, 3j+2) are all set. Paper has no zero byte
    // at all, so most blocks end at the first test.
    const __m128i zero = _mm_setzero_si128();
    for (; pixels - i >= 16; i += 16) {
        const std::uint8_t* at = bytes + 3 * i;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32));
        // A byte of the minimum is zero when any of the three blocks has a zero in that position,
        // so one test covers all 48 bytes.
        const __m128i least = _mm_min_epu8(_mm_min_epu8(a, b), c);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) == 0)
            continue; // not a single zero byte in these 16 pixels
        // Widened to 64 bits before shifting, since the third mask lands in bits 32 to 47. Zero
        // bytes 3, 4 and 5 make pixel 1 black; zero bytes 2, 3 and 4 straddle two pixels and make
        // none.
        const std::uint64_t zeros =
            static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, zero))))
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(b, zero)))) << 16
            | static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(c, zero)))) << 32;
        total += PopCount64(ZeroTripleBits(zeros));
    }
    for (; i < pixels; ++i) {
        const std::uint8_t* at = bytes + 3 * i;
        total += (at[0] | at[1] | at[2]) == 0;
    }
    return total;
}

// Same scheme as the 16-bit count, but the lanes are already 32 bits wide and need no widening
// before they are added up.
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
            lanes = _mm_sub_epi32(lanes, _mm_cmpeq_epi32(_mm_and_si128(v, mask), zero));
        }
        alignas(16) std::uint32_t sums[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(sums), lanes);
        total += std::uint64_t{sums[0]} + sums[1] + sums[2] + sums[3];
    }
    for (; i < pixels; ++i) {
        std::uint32_t value;
        // Copied rather than read through a cast pointer, as the bytes need not be aligned for a
        // 32-bit load.
        std::memcpy(&value, bytes + 4 * i, sizeof value); // little-endian host
        total += (value & colourBits) == 0;
    }
    return total;
}

} // namespace

RowCounter::RowCounter(const PixelFormat& format)
{
    const int bits = format.BitCount();
    if (!format.IsIndexed()) {
        // Direct colour leaves the index tables all zero, so BlackInByte and NibbleIsBlack report
        // nothing black for such formats.
        colourBits_ = format.ColourBits();
        method_ = bits == 16 ? Method::Words16 : bits == 24 ? Method::Triples24 : Method::Words32;
        return;
    }

    const int indices = 1 << bits;
    int blackIndices = 0;
    for (int i = 0; i < indices; ++i) {
        if (format.IndexIsBlack(static_cast<unsigned>(i))) {
            // Only the first four are stored, but counting goes on: a fifth black index must still
            // steer the choice below away from FewBytes.
            if (blackIndices < kMaxFew)
                few_[static_cast<std::size_t>(blackIndices)] = static_cast<std::uint8_t>(i);
            ++blackIndices;
        }
    }
    for (int nibble = 0; nibble < 16; ++nibble)
        nibbleBlack_[static_cast<std::size_t>(nibble)] =
            format.IndexIsBlack(static_cast<unsigned>(nibble));
    // With 4 bits an entry adds up both nibbles: if only index 3 is black, byte 0x33 gives 2 and
    // 0x3A gives 1.
    for (int byte = 0; byte < 256; ++byte) {
        byteTable_[static_cast<std::size_t>(byte)] = static_cast<std::uint8_t>(
            bits == 4 ? nibbleBlack_[static_cast<std::size_t>(byte >> 4)]
                            + nibbleBlack_[static_cast<std::size_t>(byte & 15)]
                      : format.IndexIsBlack(static_cast<unsigned>(byte)));
    }

    // Order matters: once none and all are ruled out, a 1-bit table has exactly one black index,
    // so asking about index 1 settles which.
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
    // May exceed kMaxFew, but Count reads it only for FewBytes, where it is 1 to 4.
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
        return pixels - CountSetBits(bytes, pixels);
    case Method::NibbleTable: {
        // Whole bytes go through the table; an odd last pixel is the high nibble of the next byte.
        // For 5 pixels, that is two table bytes, then the top half of bytes[2].
        const std::uint64_t total = CountThroughTable(bytes, pixels / 2, byteTable_.data());
        return pixels % 2 == 0 ? total : total + nibbleBlack_[bytes[pixels / 2] >> 4];
    }
    case Method::FewBytes:
        return CountEqualBytes(bytes, pixels, few_.data(), fewCount_);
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
