#include "packed_rows.h"

#include <bit>
#include <cstring>
#include <utility>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

#include "sheet_rows.h"

namespace tavo {

namespace {

// A 16-bit channel as 8 bits for the eye; the darkest non-zero colour stays
// non-zero (1, 1, 1), so that a near-black is never shown as pure black.
std::uint32_t Grey16(std::uint32_t value)
{
    const std::uint32_t high = value >> 8;
    return (high == 0 && value != 0 ? 1 : high) * 0x010101u;
}

std::uint32_t Rgb16(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    const std::uint32_t colour = (red >> 8) << 16 | (green >> 8) << 8 | (blue >> 8);
    return colour == 0 && (red | green | blue) != 0 ? 0x010101u : colour;
}

std::uint32_t Load16(const std::uint8_t* at)
{
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

// The bytes equal to `value` among n, sixteen at a time.
std::uint64_t CountBytesOf(const std::uint8_t* bytes, std::uint64_t n, std::uint8_t value)
{
    const __m128i spread = _mm_set1_epi8(static_cast<char>(value));
    std::uint64_t count = 0;
    std::uint64_t i = 0;
    while (n - i >= 16) {
        // Each byte lane counts down once per equal byte: at most 255 rounds.
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && n - i >= 16; ++round, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, spread));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += static_cast<std::uint64_t>(_mm_cvtsi128_si32(sums))
            + static_cast<std::uint64_t>(_mm_cvtsi128_si32(_mm_srli_si128(sums, 8)));
    }
    for (; i < n; ++i)
        count += bytes[i] == value;
    return count;
}

// The one bits of n bytes, eight at a time, with the processor's own count
// where it has one.
__attribute__((target_clones("popcnt", "default"))) std::uint64_t CountOnes(
    const std::uint8_t* bytes, std::uint64_t n)
{
    std::uint64_t ones = 0;
    std::uint64_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        ones += static_cast<std::uint64_t>(std::popcount(word));
    }
    for (; i < n; ++i)
        ones += static_cast<std::uint64_t>(std::popcount(bytes[i]));
    return ones;
}

} // namespace

PackedForm PackedForm::Grey(int bits, bool maxIsBlack, int samples)
{
    PackedForm form(Kind::Grey, bits, samples);
    form.maxIsBlack_ = maxIsBlack;
    form.FillByteCounts();
    return form;
}

PackedForm PackedForm::Palette(int bits, std::vector<std::uint32_t> colours)
{
    PackedForm form(Kind::Palette, bits, 1);
    form.colours_ = std::move(colours);
    form.FillByteCounts();
    return form;
}

PackedForm PackedForm::Rgb(int bits, int samples)
{
    return PackedForm(Kind::Rgb, bits, samples);
}

std::uint64_t PackedForm::RowBytes(std::uint64_t width) const
{
    // width < 2^32, bits * samples <= 16 * 65535: no overflow.
    return (width * static_cast<std::uint64_t>(bits_) * static_cast<std::uint64_t>(samples_)
            + 7) / 8;
}

// The sample `index` of the row (index counts samples, not pixels).
std::uint32_t PackedForm::Sample(const std::uint8_t* row, std::uint64_t index) const
{
    switch (bits_) {
    case 8:
        return row[index];
    case 16:
        return Load16(row + 2 * index);
    default: {
        const std::uint64_t bit = index * static_cast<std::uint64_t>(bits_);
        const unsigned shift = 8 - static_cast<unsigned>(bits_) - static_cast<unsigned>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bits_) - 1);
    }
    }
}

std::uint32_t PackedForm::PixelColour(const std::uint8_t* row, std::uint32_t x) const
{
    const std::uint64_t first =
        static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(samples_);
    switch (kind_) {
    case Kind::Grey: {
        const std::uint32_t max = (1u << bits_) - 1;
        const std::uint32_t sample = Sample(row, first);
        const std::uint32_t light = maxIsBlack_ ? max - sample : sample;
        if (bits_ == 16)
            return Grey16(light);
        return light * 255 / max * 0x010101u; // 0 only for 0
    }
    case Kind::Palette: {
        const std::uint32_t index = Sample(row, first);
        return index < colours_.size() ? colours_[index] : kSheetPastTable;
    }
    case Kind::Rgb:
        if (bits_ == 16)
            return Rgb16(Sample(row, first), Sample(row, first + 1), Sample(row, first + 2));
        return Sample(row, first) << 16 | Sample(row, first + 1) << 8 | Sample(row, first + 2);
    }
    return 0;
}

// Black pixels per byte value, for one sample per pixel of up to 8 bits: the
// count then looks up whole bytes instead of pulling pixels apart.
void PackedForm::FillByteCounts()
{
    if (samples_ != 1 || bits_ > 8)
        return;
    blackInByte_.assign(256, 0);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        const std::uint8_t one = static_cast<std::uint8_t>(byte);
        for (std::uint32_t i = 0; i < 8u / static_cast<std::uint32_t>(bits_); ++i)
            blackInByte_[byte] += PixelColour(&one, i) == 0;
    }
}

std::uint64_t PackedForm::CountBlack(const std::uint8_t* row, std::uint32_t width) const
{
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(bits_) * samples_;
    std::uint64_t black = 0;
    std::uint32_t x = 0;
    if (kind_ == Kind::Grey && bits_ == 1 && samples_ == 1) {
        // Bilevel: count the one bits.
        const std::uint64_t wholeBytes = width / 8;
        const std::uint64_t ones = CountOnes(row, wholeBytes);
        black = maxIsBlack_ ? ones : wholeBytes * 8 - ones;
        x = static_cast<std::uint32_t>(wholeBytes * 8);
    } else if (!blackInByte_.empty()) {
        const std::uint64_t wholeBytes = width * bitsPerPixel / 8;
        if (bits_ == 8 && kind_ == Kind::Grey) {
            black = CountBytesOf(row, wholeBytes, maxIsBlack_ ? 0xFF : 0);
        } else {
            for (std::uint64_t i = 0; i < wholeBytes; ++i)
                black += blackInByte_[row[i]];
        }
        x = static_cast<std::uint32_t>(wholeBytes * 8 / bitsPerPixel);
    } else if (kind_ == Kind::Rgb && bits_ == 8) {
        for (; x < width; ++x) {
            const std::uint8_t* at = row + static_cast<std::uint64_t>(x) * samples_;
            black += (at[0] | at[1] | at[2]) == 0;
        }
    }
    return black + CountBlackEvery(row, width, x, 1);
}

std::uint64_t PackedForm::CountBlackEvery(const std::uint8_t* row, std::uint32_t width,
                                          std::uint32_t first, std::uint32_t step) const
{
    std::uint64_t black = 0;
    for (std::uint64_t x = first; x < width; x += step)
        black += PixelColour(row, static_cast<std::uint32_t>(x)) == 0;
    return black;
}

void PackedForm::Colours(const std::uint8_t* row, std::uint32_t width, std::uint32_t* out) const
{
    for (std::uint32_t x = 0; x < width; ++x)
        out[x] = PixelColour(row, x);
}

void PackedForm::Colours(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                         std::uint32_t* out) const
{
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = PixelColour(row, first + i);
}

} // namespace tavo
