/*
 * Reads pixels out of rows of packed grey, palette or RGB samples as 0xRRGGBB colours, counts the
 * black ones and finds runs of alike ones. PixelColour defines what colour a pixel has; the
 * quicker paths in CountBlack and Colours must agree with it, and both fall back to it where no
 * shortcut fits. For small single samples CountBlack relies on a table of black pixels per byte
 * value, built once when the form is made. SameRun compares raw bytes, not colours.
 */
#include "packed_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "byte_counts.h"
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
    // The channels are tested together: (0x00FF, 0, 0) loses all its bits in the shifts and
    // becomes 0x010101, while (0x0100, 0x00FF, 0) stays 0x010000.
    return colour == 0 && (red | green | blue) != 0 ? 0x010101u : colour;
}

std::uint64_t Load64(const std::uint8_t* at)
{
    std::uint64_t value;
    std::memcpy(&value, at, 8);
    return value;
}

// The first byte from `at` on (below end) that differs from the one `period`
// bytes before it; at >= period.
std::uint64_t EndOfRepeat(const std::uint8_t* row, std::uint64_t at, std::uint64_t end,
                          std::uint64_t period)
{
    // Steps of 8 also work for a period below 8, where the two loads overlap: each byte only has
    // to equal the one a period before it. The bound keeps the load below end.
    while (at + 8 <= end && Load64(row + at) == Load64(row + at - period))
        at += 8;
    while (at < end && row[at] == row[at - period])
        ++at;
    return at;
}

std::uint32_t Load16(const std::uint8_t* at)
{
    // Taken in the machine's own byte order, so the row must already hold its 16-bit samples that
    // way; memcpy allows an odd address.
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

} // namespace

PackedForm PackedForm::Grey(int bits, bool maxIsBlack, int samples)
{
    PackedForm form(Kind::Grey, bits, samples);
    form.maxIsBlack_ = maxIsBlack;
    // The table is built through PixelColour, so maxIsBlack_ has to be set first.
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
        // Samples fill a byte from its high bits down: with 2 bits, index 5 starts at bit 10, so
        // it is byte 1 shifted right by 8 - 2 - 2 = 4. The sample width must divide 8, as only one
        // byte is read.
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
    // An empty table tells CountBlack that this form has no lookup.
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
        const std::uint64_t ones = CountSetBits(row, wholeBytes * 8);
        black = maxIsBlack_ ? ones : wholeBytes * 8 - ones;
        // 20 pixels give 2 whole bytes, so x becomes 16 and the last 4 are left to
        // CountBlackEvery, which never looks at padding bits.
        x = static_cast<std::uint32_t>(wholeBytes * 8);
    } else if (!blackInByte_.empty()) {
        const std::uint64_t wholeBytes = width * bitsPerPixel / 8;
        if (bits_ == 8 && kind_ == Kind::Grey) {
            const std::uint8_t blackByte = maxIsBlack_ ? 0xFF : 0;
            black = CountEqualBytes(row, wholeBytes, &blackByte, 1);
        } else {
            black = CountThroughTable(row, wholeBytes, blackInByte_.data());
        }
        x = static_cast<std::uint32_t>(wholeBytes * 8 / bitsPerPixel);
    } else if (kind_ == Kind::Rgb && bits_ == 8) {
        for (; x < width; ++x) {
            const std::uint8_t* at = row + static_cast<std::uint64_t>(x) * samples_;
            black += (at[0] | at[1] | at[2]) == 0;
        }
    }
    // x is the first pixel not yet counted: still 0 for forms without a shortcut, such as 16-bit
    // ones, and width after the RGB loop.
    return black + CountBlackEvery(row, width, x, 1);
}

std::uint64_t PackedForm::CountBlackEvery(const std::uint8_t* row, std::uint32_t width,
                                          std::uint32_t first, std::uint32_t step) const
{
    std::uint64_t black = 0;
    // x has 64 bits so that adding step cannot wrap round near 2^32; step must not be 0, or the
    // loop would not end.
    for (std::uint64_t x = first; x < width; x += step)
        black += PixelColour(row, static_cast<std::uint32_t>(x)) == 0;
    return black;
}

void PackedForm::Colours(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                         std::uint32_t* out) const
{
    // Samples of whole bytes, as nearly every scan stores them, taken as they
    // stand; the same colours PixelColour gives.
    if (bits_ == 8) {
        const auto stride = static_cast<std::size_t>(samples_);
        const std::uint8_t* at = row + std::size_t{first} * stride;
        // For a byte, sample ^ 0xFF equals 255 - sample, the inversion PixelColour does.
        const std::uint32_t flip = maxIsBlack_ ? 0xFFu : 0u;
        switch (kind_) {
        case Kind::Grey:
            for (std::uint32_t i = 0; i < count; ++i, at += stride)
                out[i] = (at[0] ^ flip) * 0x010101u;
            break;
        case Kind::Palette:
            for (std::uint32_t i = 0; i < count; ++i, at += stride)
                out[i] = at[0] < colours_.size() ? colours_[at[0]] : kSheetPastTable;
            break;
        case Kind::Rgb:
            for (std::uint32_t i = 0; i < count; ++i, at += stride)
                out[i] = std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
            break;
        }
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = PixelColour(row, first + i);
}

// Gives a number of pixels from x on that are stored alike, not always the longest such run: a
// caller may get 1 in the middle of one. most must be at least 1, and x + most must stay within
// the row.
std::uint32_t PackedForm::SameRun(const std::uint8_t* row, std::uint32_t x,
                                  std::uint32_t most) const
{
    const auto bitsPerPixel =
        static_cast<std::uint64_t>(bits_) * static_cast<std::uint64_t>(samples_);
    const std::uint64_t end = static_cast<std::uint64_t>(x) + most;
    std::uint64_t pixels = 0;
    if (bitsPerPixel % 8 == 0) {
        const std::uint64_t bytes = bitsPerPixel / 8;
        const std::uint64_t start = x * bytes;
        // With 3-byte pixels, x = 2 and a first difference at byte 14, this is (14 - 6) / 3 = 2
        // pixels: the division drops the one matched in part.
        pixels = (EndOfRepeat(row, start + bytes, end * bytes, bytes) - start) / bytes;
    } else if (8 % bitsPerPixel == 0) {
        // Pixels of 1, 2 or 4 bits: whole bytes, each the same as the first.
        const std::uint64_t perByte = 8 / bitsPerPixel;
        const std::uint64_t start = x / perByte;
        const std::uint64_t last = end / perByte; // whole bytes only
        const std::uint32_t first = row[start] >> (8 - bits_);
        // Repeats the first sample across a byte: the 2-bit sample 2 gives 2 * (255 / 3) = 170,
        // binary 10101010.
        const std::uint32_t alike = first * (0xFFu / ((1u << bits_) - 1));
        // Inside a byte, without a whole byte in range, or with a mixed byte, the answer is just
        // the pixel itself.
        if (x % perByte != 0 || start >= last || row[start] != alike)
            return 1;
        pixels = (EndOfRepeat(row, start + 1, last, 1) - start) * perByte;
    } // else pixels that straddle bytes: taken one by one
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(pixels, 1),
                                                              most));
}

PackedRowVisitor AsColourRows(std::int32_t width, const ColourRowVisitor& visit)
{
    // width must not be negative, as it becomes the buffer's unsigned size. The one buffer is
    // overwritten by the next row, so its pixels hold only during the visit.
    const auto pixels = static_cast<std::uint32_t>(width);
    return [pixels, visit, colours = std::vector<std::uint32_t>(pixels)](
               std::int32_t y, const PackedForm& form, const std::uint8_t* row) mutable {
        form.Colours(row, 0, pixels, colours.data());
        visit(y, colours);
    };
}

} // namespace tavo
