#include "pixels/luma_histogram.h"

#include <cstring>
#include <limits>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace tavo::pixels {

namespace {

// Whether the 16 units of UnitBytes bytes from `at` on (unitBytes when
// UnitBytes is 0) equal the bytes one unit before them: then every one of
// them is the unit just before `at`.
template <int UnitBytes>
bool SameAsBefore(const std::uint8_t* at, int unitBytes)
{
    const int shift = UnitBytes != 0 ? UnitBytes : unitBytes;
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < 16 * shift; i += 16) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i - shift));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(now, before));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
}

// How many of the next `blocks` blocks of 16 units from `at` on repeat the
// block just before them, a block of one unit repeated: a run goes on at the
// cost of one compare a vector, its pattern held in registers.
template <int UnitBytes>
std::uint32_t RepeatedBlocks(const std::uint8_t* at, std::uint32_t blocks)
{
    static_assert(UnitBytes >= 1 && UnitBytes <= 8);
    auto load = [](const std::uint8_t* from) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    };
    __m128i pattern[UnitBytes];
    for (int k = 0; k < UnitBytes; ++k)
        pattern[k] = load(at - 16 * UnitBytes + 16 * k);
    std::uint32_t n = 0;
    for (; n < blocks; ++n, at += 16 * UnitBytes) {
        __m128i same = _mm_cmpeq_epi8(load(at), pattern[0]);
        for (int k = 1; k < UnitBytes; ++k)
            same = _mm_and_si128(same, _mm_cmpeq_epi8(load(at + 16 * k), pattern[k]));
        if (_mm_movemask_epi8(same) != 0xFFFF)
            break;
    }
    return n;
}

} // namespace

std::uint64_t LumaHistogram::Total() const
{
    std::uint64_t total = 0;
    for (std::uint64_t count : bins)
        total += count;
    return total;
}

std::uint64_t LumaHistogram::AtMost(std::uint8_t n) const
{
    std::uint64_t total = 0;
    for (int i = 0; i <= n; ++i)
        total += bins[static_cast<std::size_t>(i)];
    return total;
}

LumaHistogram& LumaHistogram::operator+=(const LumaHistogram& other)
{
    for (std::size_t i = 0; i < bins.size(); ++i)
        bins[i] += other.bins[i];
    return *this;
}

Extended InkMass(const LumaHistogram& histogram)
{
    unsigned __int128 ink = 0; // sum of (255 - luma) over pixels
    unsigned __int128 total = 0;
    for (std::size_t i = 0; i < histogram.bins.size(); ++i) {
        ink += static_cast<unsigned __int128>(255 - i) * histogram.bins[i];
        total += histogram.bins[i];
    }
    if (total == 0)
        return 0;
    // Integers below 2^64 are exact in Extended's 64-bit significand.
    return static_cast<Extended>(ink) / static_cast<Extended>(total * 255);
}

HistogramCounter::HistogramCounter(const LumaForm& form) : form_(form) {}

void HistogramCounter::AddRow(const std::uint8_t* row, std::uint32_t width)
{
    if (width == 0)
        return;
    // A uint32 bin holds at most the keys since the last flush.
    if (sinceFlush_ + width > std::numeric_limits<std::uint32_t>::max())
        Flush();
    sinceFlush_ += width;
    if (form_.FormKind() != LumaForm::Kind::Packed) {
        if (stretch_.size() < width)
            stretch_.resize(width);
        switch (form_.PixelBytes()) {
        case 1: Walk<1>(row, width, 1, false); break;
        case 2: Walk<2>(row, width, 2, false); break;
        case 3: Walk<3>(row, width, 3, false); break;
        case 4: Walk<4>(row, width, 4, false); break;
        case 6: Walk<6>(row, width, 6, false); break;
        case 8: Walk<8>(row, width, 8, false); break;
        default: Walk<0>(row, width, form_.PixelBytes(), false); break;
        }
        return;
    }
    const int bits = form_.SampleBits();
    const std::uint32_t wholeBytes =
        static_cast<std::uint32_t>(std::uint64_t{width} * static_cast<std::uint64_t>(bits) / 8);
    Walk<1>(row, wholeBytes, 1, true);
    // The pixels of a last byte the row fills only in part.
    for (std::uint32_t x = wholeBytes * 8 / static_cast<std::uint32_t>(bits); x < width; ++x)
        ++lumas_[form_.LumaAt(row, x)];
}

// Units are pixels of unitBytes bytes, or the bytes of a packed row (raw: the
// key is the byte itself). The row is cut into blocks of 16 units after the
// first; a block that repeats the unit before it is a run, counted at once;
// the stretches between runs are weighed unit by unit. UnitBytes is
// unitBytes, or 0 for a size only known when the row comes.
template <int UnitBytes>
void HistogramCounter::Walk(const std::uint8_t* row, std::uint32_t units, int unitBytes,
                            bool raw)
{
    static_assert(kBlockPixels == 16, "SameAsBefore looks at 16 units");
    if (units == 0)
        return;
    std::uint32_t stretchStart = 0;
    std::uint64_t run = 0;
    std::uint8_t last = 0; // the key of the unit before x, once a stretch is added
    std::uint32_t x = 1;
    for (; units - x >= kBlockPixels; x += kBlockPixels) {
        const std::uint8_t* at = row + std::uint64_t{x} * static_cast<std::uint64_t>(unitBytes);
        if (SameAsBefore<UnitBytes>(at, unitBytes)) {
            if (stretchStart < x)
                last = AddStretch(row, stretchStart, x, raw);
            run += kBlockPixels;
            if constexpr (UnitBytes != 0) {
                const std::uint32_t more = RepeatedBlocks<UnitBytes>(
                    at + kBlockPixels * UnitBytes, (units - x) / kBlockPixels - 1);
                run += std::uint64_t{more} * kBlockPixels;
                x += more * kBlockPixels;
            }
            stretchStart = x + kBlockPixels;
        } else if (run != 0) {
            keys_[last] += run;
            run = 0;
        }
    }
    if (run != 0)
        keys_[last] += run;
    if (stretchStart < units)
        AddStretch(row, stretchStart, units, raw);
}

// Adds the keys of units from .. to - 1 (at least one) and gives the last.
std::uint8_t HistogramCounter::AddStretch(const std::uint8_t* row, std::uint32_t from,
                                          std::uint32_t to, bool raw)
{
    const std::uint32_t n = to - from;
    if (raw) {
        AddKeys(row + from, n);
        return row[to - 1];
    }
    form_.Lumas(row, from, n, stretch_.data());
    AddKeys(stretch_.data(), n);
    return stretch_[n - 1];
}

void HistogramCounter::AddKeys(const std::uint8_t* keys, std::uint32_t n)
{
    auto& [a, b, c, d, e, f, g, h] = sub_;
    std::uint32_t i = 0;
    for (; n - i >= 8; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, keys + i, sizeof w);
        ++a[w & 0xFF];
        ++b[w >> 8 & 0xFF];
        ++c[w >> 16 & 0xFF];
        ++d[w >> 24 & 0xFF];
        ++e[w >> 32 & 0xFF];
        ++f[w >> 40 & 0xFF];
        ++g[w >> 48 & 0xFF];
        ++h[w >> 56];
    }
    for (; i < n; ++i)
        ++a[keys[i]];
}

void HistogramCounter::Flush()
{
    for (auto& sub : sub_) {
        for (std::size_t k = 0; k < 256; ++k)
            keys_[k] += sub[k];
        sub.fill(0);
    }
    sinceFlush_ = 0;
}

LumaHistogram HistogramCounter::Histogram() const
{
    std::array<std::uint64_t, 256> keys = keys_;
    for (const auto& sub : sub_)
        for (std::size_t k = 0; k < 256; ++k)
            keys[k] += sub[k];

    LumaHistogram histogram;
    histogram.bins = lumas_;
    if (form_.FormKind() != LumaForm::Kind::Packed) {
        for (std::size_t k = 0; k < 256; ++k)
            histogram.bins[k] += keys[k];
        return histogram;
    }
    // A stored byte holds 8 / bits samples, the first in its high bits.
    const auto bits = static_cast<unsigned>(form_.SampleBits());
    const std::uint32_t mask = (1u << bits) - 1;
    const auto& table = form_.Table();
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        if (keys[byte] == 0)
            continue;
        for (unsigned shift = 8 - bits;; shift -= bits) {
            histogram.bins[table[(byte >> shift) & mask]] += keys[byte];
            if (shift == 0)
                break;
        }
    }
    return histogram;
}

} // namespace tavo::pixels
