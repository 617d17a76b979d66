#include "pixels/luma_histogram.h"

#include <limits>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

namespace tavo::pixels {

namespace {

// Whether the `bytes` bytes from `at` on (a multiple of 16) equal the bytes
// `shift` before them: then every unit of `shift` bytes there is the unit
// just before `at`.
bool SameAsBefore(const std::uint8_t* at, std::uint32_t bytes, int shift)
{
    __m128i same = _mm_set1_epi8(-1);
    for (std::uint32_t i = 0; i < bytes; i += 16) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i - shift));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(now, before));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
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
        Walk(row, width, form_.PixelBytes(), false);
        return;
    }
    const int bits = form_.SampleBits();
    const std::uint32_t wholeBytes =
        static_cast<std::uint32_t>(std::uint64_t{width} * static_cast<std::uint64_t>(bits) / 8);
    Walk(row, wholeBytes, 1, true);
    // The pixels of a last byte the row fills only in part.
    for (std::uint32_t x = wholeBytes * 8 / static_cast<std::uint32_t>(bits); x < width; ++x)
        ++lumas_[form_.LumaAt(row, x)];
}

// Units are pixels of unitBytes bytes, or the bytes of a packed row (raw: the
// key is the byte itself). The row is cut into blocks of 16 units after the
// first; a block that repeats the unit before it is a run, counted at once;
// the stretches between runs are weighed unit by unit.
void HistogramCounter::Walk(const std::uint8_t* row, std::uint32_t units, int unitBytes,
                            bool raw)
{
    if (units == 0)
        return;
    const std::uint32_t blockBytes = kBlockPixels * static_cast<std::uint32_t>(unitBytes);
    std::uint32_t stretchStart = 0;
    std::uint64_t run = 0;
    std::uint8_t last = 0; // the key of the unit before x, once a stretch is added
    std::uint32_t x = 1;
    for (; units - x >= kBlockPixels; x += kBlockPixels) {
        const std::uint8_t* at = row + std::uint64_t{x} * static_cast<std::uint64_t>(unitBytes);
        if (SameAsBefore(at, blockBytes, unitBytes)) {
            if (stretchStart < x)
                last = AddStretch(row, stretchStart, x, raw);
            run += kBlockPixels;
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
    auto& [a, b, c, d] = sub_;
    std::uint32_t i = 0;
    for (; n - i >= 4; i += 4) {
        ++a[keys[i]];
        ++b[keys[i + 1]];
        ++c[keys[i + 2]];
        ++d[keys[i + 3]];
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
