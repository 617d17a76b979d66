#include "measure/pixels/packed_rows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "measure/pixels/byte_counts.h"
#include "measure/pixels/luma.h"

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
    while (at + 8 <= end && Load64(row + at) == Load64(row + at - period))
        at += 8;
    while (at < end && row[at] == row[at - period])
        ++at;
    return at;
}

std::uint32_t Load16(const std::uint8_t* at)
{
    std::uint16_t value;
    std::memcpy(&value, at, 2);
    return value;
}

} // namespace

PackedForm PackedForm::Grey(int bits, bool maxIsBlack, int samples,
                            const Transparency& transparency)
{
    PackedForm form(Kind::Grey, bits, samples, transparency);
    form.maxIsBlack_ = maxIsBlack;
    form.FillByteCounts();
    form.FillPixelPattern();
    return form;
}

PackedForm PackedForm::Palette(int bits, std::vector<std::uint32_t> colours, int samples,
                               const Transparency& transparency)
{
    PackedForm form(Kind::Palette, bits, samples, transparency);
    form.colours_ = std::move(colours);
    form.FillByteCounts();
    return form;
}

PackedForm PackedForm::Rgb(int bits, int samples, const Transparency& transparency)
{
    PackedForm form(Kind::Rgb, bits, samples, transparency);
    form.FillPixelPattern();
    return form;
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

namespace {

// A colour sample c laid over white paper by alpha a, both of largest value max
// (see Transparency).
std::uint32_t OverWhite(std::uint32_t c, std::uint32_t a, std::uint32_t max, bool premultiplied)
{
    if (premultiplied)
        return std::min(max, c + (max - a));
    return static_cast<std::uint32_t>((std::uint64_t{c} * a + std::uint64_t{max} * (max - a)
                                       + max / 2) / max);
}

// A sample of largest value max as 8 bits for the eye: 0 only for 0. For the
// luma rule (byLuma) a 16-bit sample is rounded to nearest instead, and may
// become 0 (pixels/luma.h).
std::uint32_t Eight(std::uint32_t value, std::uint32_t max, bool byLuma = false)
{
    if (max == 65535)
        return byLuma ? pixels::EightBitsOf16(value) : Grey16(value) & 0xFF;
    return max == 255 ? value : value * 255 / max;
}

} // namespace

std::uint32_t OverWhite8(std::uint32_t colour, std::uint32_t alpha)
{
    std::uint32_t over = 0;
    for (const unsigned shift : {16u, 8u, 0u})
        over |= OverWhite(colour >> shift & 0xFF, alpha, 255, false) << shift;
    return over;
}

std::uint32_t PackedForm::PixelColour(const std::uint8_t* row, std::uint32_t x, bool byLuma) const
{
    const std::uint64_t first =
        static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(samples_);
    const std::uint32_t max = (1u << bits_) - 1;
    const Transparency& clear = transparency_;
    const std::uint32_t alpha =
        clear.alphaAt < 0 ? max : Sample(row, first + static_cast<std::uint64_t>(clear.alphaAt));
    switch (kind_) {
    case Kind::Grey: {
        const std::uint32_t sample = Sample(row, first);
        if (clear.keyed && sample == clear.key[0])
            return 0xFFFFFFu;
        std::uint32_t light = maxIsBlack_ ? max - sample : sample;
        if (alpha != max)
            light = OverWhite(light, alpha, max, clear.premultiplied);
        return Eight(light, max, byLuma) * 0x010101u;
    }
    case Kind::Palette: {
        const std::uint32_t index = Sample(row, first);
        if (index >= colours_.size())
            return kPastTable;
        const std::uint32_t colour = colours_[index];
        if (alpha == max)
            return colour;
        std::uint32_t over = 0;
        for (const unsigned shift : {16u, 8u, 0u}) {
            const std::uint32_t c = colour >> shift & 0xFF;
            // An 8-bit channel under an alpha of the index's depth.
            over |= static_cast<std::uint32_t>((std::uint64_t{c} * alpha + 255u * (max - alpha)
                                                + max / 2) / max) << shift;
        }
        return over;
    }
    case Kind::Rgb: {
        std::uint32_t channels[3] = {Sample(row, first), Sample(row, first + 1),
                                     Sample(row, first + 2)};
        if (clear.keyed && channels[0] == clear.key[0] && channels[1] == clear.key[1]
            && channels[2] == clear.key[2])
            return 0xFFFFFFu;
        if (alpha != max) {
            for (std::uint32_t& c : channels)
                c = OverWhite(c, alpha, max, clear.premultiplied);
        }
        if (bits_ == 16 && !byLuma)
            return Rgb16(channels[0], channels[1], channels[2]);
        return Eight(channels[0], max, byLuma) << 16 | Eight(channels[1], max, byLuma) << 8
            | Eight(channels[2], max, byLuma);
    }
    }
    return 0;
}

// Black pixels per byte value, for one sample per pixel of up to 8 bits: the
// count then looks up whole bytes instead of pulling pixels apart.
void PackedForm::FillByteCounts()
{
    if (samples_ != 1 || bits_ > 8)
        return;
    valueColour_.resize(std::size_t{1} << bits_);
    for (std::uint32_t value = 0; value < valueColour_.size(); ++value) {
        const auto one = static_cast<std::uint8_t>(value << (8 - bits_));
        valueColour_[value] = PixelColour(&one, 0);
    }
    blackInByte_.assign(256, 0);
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        const std::uint8_t one = static_cast<std::uint8_t>(byte);
        for (std::uint32_t i = 0; i < 8u / static_cast<std::uint32_t>(bits_); ++i)
            blackInByte_[byte] += PixelColour(&one, i) == 0;
    }
}

// The bytes of a black pixel of grey or RGB samples of whole bytes: its colour
// samples 0 (or the largest, for a grey whose largest value is black), an
// alpha the largest; the other samples play no part.
void PackedForm::FillPixelPattern()
{
    const int bytesPerSample = bits_ / 8;
    if ((bits_ != 8 && bits_ != 16) || samples_ * bytesPerSample > 8)
        return;
    const int colourSamples = kind_ == Kind::Rgb ? 3 : 1;
    std::uint8_t mask[8] = {};
    std::uint8_t pattern[8] = {};
    const auto set = [&](int sample, std::uint8_t value) {
        for (int b = 0; b < bytesPerSample; ++b) {
            mask[sample * bytesPerSample + b] = 0xFF;
            pattern[sample * bytesPerSample + b] = value;
        }
    };
    for (int s = 0; s < colourSamples; ++s)
        set(s, maxIsBlack_ ? 0xFF : 0);
    if (transparency_.alphaAt >= 0)
        set(transparency_.alphaAt, 0xFF);
    pixelBytes_ = samples_ * bytesPerSample;
    std::memcpy(&blackMask_, mask, 8);
    std::memcpy(&blackPattern_, pattern, 8);
    // Keyed: the black colour stored is the clear one, so no pixel is black.
    const std::uint32_t black = maxIsBlack_ ? (1u << bits_) - 1 : 0;
    noneBlack_ = transparency_.keyed && transparency_.key[0] == black
        && (colourSamples == 1 || (transparency_.key[1] == 0 && transparency_.key[2] == 0));
}

namespace {

// Pixels of Bytes bytes each whose bytes, masked, are the pattern. Each is
// read as a whole word while one fits before the row's end (the mask drops
// the next pixel's bytes), the last ones byte by byte.
template <int Bytes>
std::uint64_t CountPattern(const std::uint8_t* row, std::uint32_t width, std::uint64_t mask,
                           std::uint64_t pattern)
{
    const std::uint64_t whole = std::uint64_t{width} * Bytes >= 8
        ? (std::uint64_t{width} * Bytes - 8) / Bytes + 1
        : 0; // pixels whose word ends inside the row
    std::uint64_t count = 0;
    std::uint64_t x = 0;
    for (; x < whole; ++x, row += Bytes)
        count += (Load64(row) & mask) == pattern;
    for (; x < width; ++x, row += Bytes) {
        std::uint64_t pixel = 0;
        std::memcpy(&pixel, row, Bytes);
        count += (pixel & mask) == pattern;
    }
    return count;
}

} // namespace

std::uint64_t PackedForm::CountBlack(const std::uint8_t* row, std::uint32_t width) const
{
    const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(bits_) * samples_;
    std::uint64_t black = 0;
    std::uint32_t x = 0;
    if (kind_ == Kind::Grey && bits_ == 1 && samples_ == 1 && !transparency_.keyed) {
        // Bilevel: count the one bits.
        const std::uint64_t wholeBytes = width / 8;
        const std::uint64_t ones = CountSetBits(row, wholeBytes * 8);
        black = maxIsBlack_ ? ones : wholeBytes * 8 - ones;
        x = static_cast<std::uint32_t>(wholeBytes * 8);
    } else if (!blackInByte_.empty()) {
        const std::uint64_t wholeBytes = width * bitsPerPixel / 8;
        if (bits_ == 8 && kind_ == Kind::Grey && !transparency_.keyed) {
            const std::uint8_t blackByte = maxIsBlack_ ? 0xFF : 0;
            black = CountEqualBytes(row, wholeBytes, &blackByte, 1);
        } else {
            black = CountThroughTable(row, wholeBytes, blackInByte_.data());
        }
        x = static_cast<std::uint32_t>(wholeBytes * 8 / bitsPerPixel);
    } else if (noneBlack_) {
        return 0;
    } else if (pixelBytes_ != 0) {
        switch (pixelBytes_) {
        case 2:
            return CountPattern<2>(row, width, blackMask_, blackPattern_);
        case 3:
            return CountPattern<3>(row, width, blackMask_, blackPattern_);
        case 4:
            return CountPattern<4>(row, width, blackMask_, blackPattern_);
        case 6:
            return CountPattern<6>(row, width, blackMask_, blackPattern_);
        case 8:
            return CountPattern<8>(row, width, blackMask_, blackPattern_);
        default:
            break; // 5 or 7 bytes: one by one
        }
    }
    return black + CountBlackEvery(row, width, x, 1);
}

// Calls each(i, value) for the one sample of count pixels from column first
// on, step columns apart (one sample of up to 8 bits a pixel).
template <typename Each>
void PackedForm::EverySample(const std::uint8_t* row, std::uint64_t first, std::uint64_t step,
                             std::uint64_t count, Each&& each) const
{
    if (bits_ == 8) {
        for (std::uint64_t i = 0, x = first; i < count; ++i, x += step)
            each(i, row[x]);
        return;
    }
    const auto bits = static_cast<unsigned>(bits_);
    const unsigned mask = (1u << bits) - 1;
    for (std::uint64_t i = 0, x = first; i < count; ++i, x += step) {
        const std::uint64_t bit = x * bits;
        each(i, (row[bit / 8] >> (8 - bits - bit % 8)) & mask);
    }
}

std::uint64_t PackedForm::CountBlackEvery(const std::uint8_t* row, std::uint32_t width,
                                          std::uint32_t first, std::uint32_t step) const
{
    if (first >= width)
        return 0;
    const std::uint64_t count = (std::uint64_t{width} - first + step - 1) / step;
    std::uint64_t black = 0;
    if (!valueColour_.empty()) {
        const std::uint32_t* colours = valueColour_.data();
        EverySample(row, first, step, count,
                    [&](std::uint64_t, std::uint32_t value) { black += colours[value] == 0; });
        return black;
    }
    if (noneBlack_)
        return 0;
    if (pixelBytes_ != 0) {
        // Whole-byte pixels: each compared as a masked word while one fits.
        const auto bytes = static_cast<std::uint64_t>(pixelBytes_);
        const std::uint64_t end = std::uint64_t{width} * bytes;
        std::uint64_t x = first;
        for (; x < width && x * bytes + 8 <= end; x += step)
            black += (Load64(row + x * bytes) & blackMask_) == blackPattern_;
        for (; x < width; x += step) {
            std::uint64_t pixel = 0;
            std::memcpy(&pixel, row + x * bytes, static_cast<std::size_t>(bytes));
            black += (pixel & blackMask_) == blackPattern_;
        }
        return black;
    }
    for (std::uint64_t x = first; x < width; x += step)
        black += PixelColour(row, static_cast<std::uint32_t>(x)) == 0;
    return black;
}

void PackedForm::Colours(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                         std::uint32_t* out) const
{
    // Opaque samples of whole bytes, as nearly every scan stores them, taken as
    // they stand; the same colours PixelColour gives.
    if (bits_ == 8 && Opaque()) {
        const auto stride = static_cast<std::size_t>(samples_);
        const std::uint8_t* at = row + std::size_t{first} * stride;
        const std::uint32_t flip = maxIsBlack_ ? 0xFFu : 0u;
        switch (kind_) {
        case Kind::Grey:
            for (std::uint32_t i = 0; i < count; ++i, at += stride)
                out[i] = (at[0] ^ flip) * 0x010101u;
            break;
        case Kind::Palette:
            for (std::uint32_t i = 0; i < count; ++i, at += stride)
                out[i] = at[0] < colours_.size() ? colours_[at[0]] : kPastTable;
            break;
        case Kind::Rgb:
            for (std::uint32_t i = 0; i < count; ++i, at += stride)
                out[i] = std::uint32_t{at[0]} << 16 | std::uint32_t{at[1]} << 8 | at[2];
            break;
        }
        return;
    }
    ColoursEvery(row, first, 1, count, out);
}

void PackedForm::ColoursEvery(const std::uint8_t* row, std::uint32_t first, std::uint32_t step,
                              std::uint32_t count, std::uint32_t* out) const
{
    if (step == 1 && bits_ == 8 && Opaque())
        return Colours(row, first, count, out);
    if (!valueColour_.empty()) {
        const std::uint32_t* colours = valueColour_.data();
        EverySample(row, first, step, count,
                    [&](std::uint64_t i, std::uint32_t value) { out[i] = colours[value]; });
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i)
        out[i] = PixelColour(row, static_cast<std::uint32_t>(first + std::uint64_t{i} * step));
}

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
        pixels = (EndOfRepeat(row, start + bytes, end * bytes, bytes) - start) / bytes;
    } else if (8 % bitsPerPixel == 0) {
        // Pixels of 1, 2 or 4 bits: whole bytes, each the same as the first.
        const std::uint64_t perByte = 8 / bitsPerPixel;
        const std::uint64_t start = x / perByte;
        const std::uint64_t last = end / perByte; // whole bytes only
        const std::uint32_t first = row[start] >> (8 - bits_);
        const std::uint32_t alike = first * (0xFFu / ((1u << bits_) - 1));
        if (x % perByte != 0 || start >= last || row[start] != alike)
            return 1;
        pixels = (EndOfRepeat(row, start + 1, last, 1) - start) * perByte;
    } // else pixels that straddle bytes: taken one by one
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(pixels, 1),
                                                              most));
}

PackedRowVisitor AsColourRows(std::int32_t width, const ColourRowVisitor& visit)
{
    const auto pixels = static_cast<std::uint32_t>(width);
    return [pixels, visit, colours = std::vector<std::uint32_t>(pixels)](
               std::int32_t y, const PackedForm& form, const std::uint8_t* row,
               std::uint32_t) mutable {
        form.Colours(row, 0, pixels, colours.data()); // whole rows: from column 0
        visit(y, colours);
    };
}

} // namespace tavo

namespace tavo {

std::uint8_t PackedForm::LumaAt(const std::uint8_t* row, std::uint32_t x) const
{
    const std::uint32_t colour = PixelColour(row, x, true);
    if (colour > 0xFFFFFFu)
        return 255; // no colour at all: blank paper
    return pixels::LumaOfRgb(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF);
}

std::optional<pixels::LumaForm> PackedForm::LumaRule() const
{
    using pixels::LumaForm;
    const Transparency& clear = transparency_;
    if (clear.keyed || (clear.alphaAt >= 0 && clear.premultiplied))
        return std::nullopt;
    const bool wholeBytes = bits_ == 8 || bits_ == 16;
    switch (kind_) {
    case Kind::Grey:
        if (samples_ == 1)
            return LumaForm::Grey(bits_, {.minIsWhite = maxIsBlack_});
        if (!wholeBytes || (clear.alphaAt >= 0 && clear.alphaAt != 1))
            return std::nullopt;
        return LumaForm::Grey(bits_, {.alpha = clear.alphaAt == 1,
                                      .ignored = samples_ - (clear.alphaAt == 1 ? 2 : 1),
                                      .minIsWhite = maxIsBlack_});
    case Kind::Palette:
        if (samples_ != 1)
            return std::nullopt;
        return LumaForm::Palette(bits_, std::span<const std::uint32_t>(colours_).first(
                                            std::min<std::size_t>(colours_.size(), 256)));
    case Kind::Rgb:
        if (!wholeBytes || samples_ < 3 || (clear.alphaAt >= 0 && clear.alphaAt != 3))
            return std::nullopt;
        return LumaForm::Rgb(bits_, {.alpha = clear.alphaAt == 3,
                                     .ignored = samples_ - (clear.alphaAt == 3 ? 4 : 3)});
    }
    return std::nullopt;
}

} // namespace tavo
