/*
 * Counts the pixels of many rows by luma. AddRow tallies keys: the luma itself for whole-byte
 * pixels, the stored byte for packed ones, whose lumas are looked up only in Histogram. Keys
 * between runs go to the eight tables of sub_, which Flush empties into the 64-bit keys_ before a
 * counter can overflow; runs go straight to keys_. Histogram adds up all of these without changing
 * them, so it can be called between rows.
 */
#include "measure/pixels/luma_histogram.h"

#include <cstring>
#include <limits>

#include "measure/pixels/repeated_blocks.h"

namespace tavo::pixels {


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
    // An int index is needed: a uint8_t one would wrap at n = 255 and the loop would not end.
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
    // The 128-bit sums leave room for the factor 255 on top of 64-bit counts.
    unsigned __int128 ink = 0; // sum of (255 - luma) over pixels
    unsigned __int128 total = 0;
    for (std::size_t i = 0; i < histogram.bins.size(); ++i) {
        ink += static_cast<unsigned __int128>(255 - i) * histogram.bins[i];
        total += histogram.bins[i];
    }
    // No pixels means no ink, and the division by zero is avoided. Otherwise the result runs from
    // 0 for all white to 1 for all black.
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
    // Counts pixels, not keys. Packed rows yield fewer keys than pixels, so this errs towards
    // flushing early.
    sinceFlush_ += width;
    if (form_.FormKind() != LumaForm::Kind::Packed) {
        // Pixels: a stretch's lumas are its keys, a run adds to the last one.
        if (stretch_.size() < width)
            stretch_.resize(width);
        struct Visit {
            HistogramCounter& counter;
            const std::uint8_t* row;
            std::uint8_t last = 0;
            void Stretch(std::uint32_t from, std::uint32_t to)
            {
                const std::uint32_t n = to - from;
                counter.form_.Lumas(row, from, n, counter.stretch_.data());
                counter.AddKeys(counter.stretch_.data(), n);
                last = counter.stretch_[n - 1];
            }
            // Adding to the 64-bit table directly makes a run of any length one addition and
            // spares the 32-bit counters.
            void Run(std::uint64_t count) { counter.keys_[last] += count; }
        } visit{*this, row};
        VisitRepeatedPixels(row, width, form_.PixelBytes(), visit);
        return;
    }
    // One small sample a pixel: the stored bytes are the keys.
    const int bits = form_.SampleBits();
    const std::uint32_t wholeBytes =
        static_cast<std::uint32_t>(std::uint64_t{width} * static_cast<std::uint64_t>(bits) / 8);
    struct Visit {
        HistogramCounter& counter;
        const std::uint8_t* row;
        std::uint8_t last = 0;
        void Stretch(std::uint32_t from, std::uint32_t to)
        {
            counter.AddKeys(row + from, to - from);
            last = row[to - 1];
        }
        // A run here repeats a whole stored byte, so all the pixels packed in it are counted
        // together.
        void Run(std::uint64_t count) { counter.keys_[last] += count; }
    } visit{*this, row};
    VisitRepeats<1>(row, wholeBytes, 1, visit);
    // The pixels of a last byte the row fills only in part.
    for (std::uint32_t x = wholeBytes * 8 / static_cast<std::uint32_t>(bits); x < width; ++x)
        ++lumas_[form_.LumaAt(row, x)];
}

void HistogramCounter::AddKeys(const std::uint8_t* keys, std::uint32_t n)
{
    // Equal keys in a row would make each increment wait for the one before it to be stored; eight
    // tables spread them out. Which table a key lands in does not matter, as they are summed
    // later.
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
    // Works on a copy that takes in the counts not yet flushed, so the method can be const.
    std::array<std::uint64_t, 256> keys = keys_;
    for (const auto& sub : sub_)
        for (std::size_t k = 0; k < 256; ++k)
            keys[k] += sub[k];

    LumaHistogram histogram;
    // These are the pixels of partly filled last bytes, which AddRow counted by luma rather than
    // by key.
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
        // The loop ends by the break because an unsigned shift never goes below 0. At 4 bits, byte
        // 0x3F seen 10 times adds 10 to the bin of table[3] and 10 to that of table[15].
        for (unsigned shift = 8 - bits;; shift -= bits) {
            histogram.bins[table[(byte >> shift) & mask]] += keys[byte];
            if (shift == 0)
                break;
        }
    }
    return histogram;
}

} // namespace tavo::pixels
