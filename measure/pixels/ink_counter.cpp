/*
 * Counts the pixels of a row whose luma is at most a fixed threshold. The constructor does the
 * work that depends on the form once: it turns the limit on lumas into a condition on stored
 * values (a range, a table of counts for each byte, or a constant answer) and keeps the choice in
 * method_. Count switches on that choice and changes no member, so nothing carries over from one
 * row to the next. Forms without such a shortcut have their lumas computed piece by piece and
 * compared.
 */
#include "measure/pixels/ink_counter.h"

#include <algorithm>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

#include "measure/pixels/byte_counts.h"
#include "measure/pixels/repeated_blocks.h"
#include "measure/pixels/rgb8_kernels.h"

namespace tavo::pixels {

namespace {

// _mm_sad_epu8 against zero adds up the eight bytes of each 64-bit half. A half is at most 8 * 255
// = 2040, so reading its low 32 bits loses nothing.
std::uint64_t SumBytes(__m128i byteCounts)
{
    const __m128i sums = _mm_sad_epu8(byteCounts, _mm_setzero_si128());
    return static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums))
        + static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
}

// Bytes of value lowest .. lowest + span: as unsigned bytes, v - lowest is at
// most span exactly then.
std::uint64_t CountBytesIn(const std::uint8_t* bytes, std::uint64_t n, std::uint8_t lowest,
                           std::uint8_t span)
{
    const __m128i low = _mm_set1_epi8(static_cast<char>(lowest));
    const __m128i most = _mm_set1_epi8(static_cast<char>(span));
    auto hits = [&](const std::uint8_t* at) { // -1 in each byte in range
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // The subtraction wraps modulo 256, which puts bytes below lowest out of range: with
        // lowest 10 and span 5, byte 9 becomes 255.
        const __m128i d = _mm_sub_epi8(v, low);
        // SSE2 has no unsigned byte comparison; min(d, most) equals d exactly when d <= most.
        return _mm_cmpeq_epi8(_mm_min_epu8(d, most), d);
    };
    std::uint64_t total = 0;
    std::uint64_t i = 0;
    while (n - i >= 64) {
        // 64 bytes add at most 4 to a byte lane: 63 rounds fit in 255.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 63 && n - i >= 64; ++round, i += 64) {
            // A hit is -1, so subtracting it adds one to its lane.
            lanes = _mm_sub_epi8(lanes, hits(bytes + i));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 16));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 32));
            lanes = _mm_sub_epi8(lanes, hits(bytes + i + 48));
        }
        total += SumBytes(lanes);
    }
    // The last 0 to 63 bytes. The cast brings the int difference back to the same wrap modulo 256
    // as in the vector lanes.
    for (; i < n; ++i)
        total += static_cast<std::uint8_t>(bytes[i] - lowest) <= span;
    return total;
}

std::uint32_t Load16(const std::uint8_t* at, ByteOrder order)
{
    return order == ByteOrder::Big ? std::uint32_t{at[0]} << 8 | at[1]
                                   : std::uint32_t{at[1]} << 8 | at[0];
}

// 16-bit values of lowest .. lowest + span, 8 a vector (SSE2 compares 16-bit
// lanes as signed: both sides are moved by 0x8000).
std::uint64_t CountWordsIn(const std::uint8_t* bytes, std::uint64_t n, ByteOrder order,
                           std::uint32_t lowest, std::uint32_t span)
{
    const __m128i low = _mm_set1_epi16(static_cast<short>(lowest));
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i most = _mm_xor_si128(_mm_set1_epi16(static_cast<short>(span)), flip);
    const bool swap = order == ByteOrder::Big;
    // The vector comparison is a greater-than, so the values out of range are counted and taken
    // from n at the end.
    std::uint64_t outside = 0;
    std::uint64_t i = 0;
    while (n - i >= 8) {
        __m128i lanes = _mm_setzero_si128(); // 16-bit lanes, at most 1 a block
        // The limit is 32767, not 65535, because _mm_madd_epi16 below reads the lanes as signed.
        for (int block = 0; block < 32767 && n - i >= 8; ++block, i += 8) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * i));
            if (swap)
                v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
            const __m128i d = _mm_xor_si128(_mm_sub_epi16(v, low), flip);
            lanes = _mm_sub_epi16(lanes, _mm_cmpgt_epi16(d, most));
        }
        alignas(16) std::uint32_t sums[4];
        // Multiplying by one and adding neighbours widens the eight lanes to four 32-bit sums of
        // at most 65534 each.
        _mm_store_si128(reinterpret_cast<__m128i*>(sums),
                        _mm_madd_epi16(lanes, _mm_set1_epi16(1)));
        outside += std::uint64_t{sums[0]} + sums[1] + sums[2] + sums[3];
    }
    // The mask repeats the 16-bit wrap of the lanes: value 3 with lowest 5 gives 65534, which is
    // outside for any span below that.
    for (; i < n; ++i)
        outside += ((Load16(bytes + 2 * i, order) - lowest) & 0xFFFF) > span;
    return n - outside;
}

} // namespace

InkCounter::InkCounter(const LumaForm& form, std::uint8_t n) : form_(form), n_(n)
{
    // No luma exceeds 255, so every pixel counts whatever the form.
    if (n == 255) {
        method_ = Method::All;
        return;
    }
    if (form.IsPlainRgb8()) {
        method_ = Method::Rgb8;
        return;
    }
    if (form.IsPlainGrey16()) {
        // The greatest value whose luma is at most n (the luma grows with it).
        std::uint32_t low = 0, high = 65535; // EightBitsOf16(low) <= n < EightBitsOf16(high + 1)
        // Value 0 has luma 0, so low starts out valid. Rounding mid up makes low = mid advance
        // even when high is low + 1. For n = 0 the search ends at 128, since 128 * 255 + 32767 is
        // still below 65535 and 129 * 255 + 32767 is not.
        while (low < high) {
            const std::uint32_t mid = (low + high + 1) / 2;
            if (EightBitsOf16(mid) <= n)
                low = mid;
            else
                high = mid - 1;
        }
        method_ = Method::Grey16Range;
        // A min-is-white value s stands for 65535 - s, so the range is mirrored: 0 .. 128 becomes
        // 65407 .. 65535.
        lowest_ = form.MinIsWhite() ? 65535 - low : 0;
        highest_ = form.MinIsWhite() ? 65535 : low;
        return;
    }
    if (form.FormKind() != LumaForm::Kind::Packed)
        return; // EachPixel

    const auto bits = static_cast<unsigned>(form.SampleBits());
    const std::uint32_t values = 1u << bits;
    std::array<bool, 256> ink{};
    std::uint32_t inkValues = 0;
    for (std::uint32_t v = 0; v < values; ++v) {
        ink[v] = form.Table()[v] <= n;
        inkValues += ink[v];
    }
    if (inkValues == 0) {
        method_ = Method::None;
    } else if (inkValues == values) {
        method_ = Method::All;
    } else if (bits == 1) {
        // None and All are ruled out above, so exactly one of the two values is ink.
        method_ = ink[1] ? Method::SetBits : Method::ClearBits;
    } else if (bits == 8) {
        std::uint32_t first = 0;
        while (!ink[first])
            ++first;
        std::uint32_t last = first;
        while (last + 1 < values && ink[last + 1])
            ++last;
        // The first run of ink values is the whole set only if it is as long as their number. A
        // palette may scatter them: with ink at 3, 4 and 9 the run has 2 of 3 values, and the
        // table is needed.
        if (last - first + 1 == inkValues) {
            method_ = Method::ByteRange;
            lowest_ = first;
            highest_ = last;
        } else {
            method_ = Method::ByteTable;
            for (std::uint32_t v = 0; v < 256; ++v)
                inkInByte_[v] = ink[v];
        }
    } else {
        method_ = Method::ByteTable;
        const std::uint32_t mask = values - 1;
        // Each entry is the number of ink samples packed in that byte. With 2 bits and only 0 as
        // ink, byte 0x05 holds 0, 0, 1, 1 and gets 2.
        for (std::uint32_t byte = 0; byte < 256; ++byte)
            for (unsigned shift = 0; shift < 8; shift += bits)
                inkInByte_[byte] += ink[(byte >> shift) & mask];
    }
}

std::uint64_t InkCounter::Count(const std::uint8_t* row, std::uint32_t width) const
{
    switch (method_) {
    case Method::None:
        return 0;
    case Method::All:
        return width;
    case Method::SetBits:
        return CountSetBits(row, width);
    case Method::ClearBits:
        return width - CountSetBits(row, width);
    case Method::ByteRange:
        return CountBytesIn(row, width, static_cast<std::uint8_t>(lowest_),
                            static_cast<std::uint8_t>(highest_ - lowest_));
    case Method::ByteTable: {
        const auto bits = static_cast<std::uint64_t>(form_.SampleBits());
        // The table covers full bytes only, as padding bits must not count as pixels. At 4 bits
        // and width 5 there are 2 whole bytes, and the loop below takes pixel 4 alone.
        const std::uint64_t wholeBytes = width * bits / 8;
        std::uint64_t total = CountThroughTable(row, wholeBytes, inkInByte_.data());
        for (std::uint64_t x = wholeBytes * 8 / bits; x < width; ++x)
            total += form_.LumaAt(row, static_cast<std::uint32_t>(x)) <= n_;
        return total;
    }
    case Method::Grey16Range:
        return CountWordsIn(row, width, form_.Order(), lowest_, highest_ - lowest_);
    case Method::Rgb8:
        return CountRgbAtMost(row, width, form_.PixelBytes(), form_.RedFirst(), n_);
    case Method::EachPixel:
        break;
    }
    // The other forms, whole-byte pixels: the lumas of the stretches between
    // runs of a repeated pixel, counted as bytes; a run as its pixel.
    struct Visit {
        const LumaForm& form;
        const std::uint8_t* row;
        std::uint8_t n;
        std::uint64_t total = 0;
        std::uint8_t last = 0;
        void Stretch(std::uint32_t from, std::uint32_t to)
        {
            std::uint8_t lumas[1024];
            while (from < to) {
                const std::uint32_t count = std::min<std::uint32_t>(to - from, sizeof lumas);
                form.Lumas(row, from, count, lumas);
                total += CountBytesIn(lumas, count, 0, n);
                // Run is given only a count, so it judges its pixels by the last luma of the
                // stretch before it.
                last = lumas[count - 1];
                from += count;
            }
        }
        void Run(std::uint64_t count) { total += last <= n ? count : 0; }
    } visit{form_, row, n_};
    VisitRepeatedPixels(row, width, form_.PixelBytes(), visit);
    return visit.total;
}

} // namespace tavo::pixels
