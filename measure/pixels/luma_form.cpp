/*
 * Describes how stored pixels are laid out and turns them into 8-bit lumas. The factories check
 * the layout and fill in the fields; a form with one small sample a pixel also gets a table of
 * lumas by sample value, while the others are computed from their samples on each call. LumaAt
 * handles a single pixel, and Lumas handles a stretch by choosing a loop or kernel for the layout.
 * These paths have to agree with LumaAt, so a change to the rule in one must be made in the
 * others.
 */
#include "measure/pixels/luma_form.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "measure/pixels/rgb8_kernels.h"

namespace tavo::pixels {

namespace {

bool IsSmallDepth(int bits)
{
    return bits == 1 || bits == 2 || bits == 4 || bits == 8;
}

[[noreturn]] void Refuse(const char* what, int bits)
{
    throw std::invalid_argument(std::string(what) + " of " + std::to_string(bits)
                                + " bits a sample has no luma form");
}

} // namespace

// Common to Grey, Rgb and Bgr, which check the depth first. The limit of 64 ignored samples keeps
// samples_ at most 3 + 1 + 64 = 68, the bound RowBytes relies on against overflow.
LumaForm LumaForm::Whole(Kind kind, int bits, int colourSamples, SampleOptions options)
{
    if (options.ignored < 0 || options.ignored > 64)
        throw std::invalid_argument("a pixel's ignored samples must be 0 to 64");
    LumaForm form;
    form.kind_ = kind;
    form.bits_ = bits;
    form.alpha_ = options.alpha;
    form.samples_ = colourSamples + (options.alpha ? 1 : 0) + options.ignored;
    form.order_ = options.order;
    form.minIsWhite_ = options.minIsWhite;
    return form;
}

LumaForm LumaForm::Grey(int bits, SampleOptions options)
{
    const bool plain = !options.alpha && options.ignored == 0;
    // Plain 8-bit grey becomes Packed too, so the Grey kind with 8 bits always has alpha or
    // ignored samples.
    if (IsSmallDepth(bits) && plain) {
        LumaForm form;
        form.kind_ = Kind::Packed;
        form.bits_ = bits;
        form.minIsWhite_ = options.minIsWhite;
        const std::uint32_t values = 1u << bits;
        for (std::uint32_t v = 0; v < values; ++v) {
            // The sample is turned over before it is scaled: for 2-bit min-is-white, 1 becomes 3 -
            // 1 = 2 and then 2 * 255 / 3 = 170.
            const std::uint32_t black = options.minIsWhite ? MinIsBlack(v, bits) : v;
            form.table_[v] = bits == 8 ? static_cast<std::uint8_t>(black)
                                       : EightBitsOfSmall(black, bits);
        }
        return form;
    }
    // Small depths arrive here only with alpha or ignored samples, and depths such as 12 in any
    // case; both are refused. Plain 16-bit grey passes.
    if (bits != 8 && bits != 16)
        Refuse("grey with alpha or further samples", bits);
    return Whole(Kind::Grey, bits, 1, options);
}

LumaForm LumaForm::Palette(int bits, std::span<const std::uint32_t> colours,
                           std::span<const std::uint8_t> alphas)
{
    if (!IsSmallDepth(bits))
        Refuse("palette indices", bits);
    LumaForm form;
    form.kind_ = Kind::Packed;
    form.bits_ = bits;
    form.table_ = PaletteLumas(colours, alphas);
    return form;
}

LumaForm LumaForm::Rgb(int bits, SampleOptions options)
{
    if (bits != 8 && bits != 16)
        Refuse("red, green and blue", bits);
    // The option applies to grey only; left set, it would make Channel invert each colour.
    options.minIsWhite = false;
    return Whole(Kind::Rgb, bits, 3, options);
}

LumaForm LumaForm::Bgr(int bytesPerPixel)
{
    if (bytesPerPixel != 3 && bytesPerPixel != 4)
        throw std::invalid_argument("blue, green and red take 3 or 4 bytes a pixel");
    // A fourth byte is declared ignored, not alpha, so it widens the pixel without touching the
    // luma. Green stays at place 1, and only red and blue trade places.
    LumaForm form = Whole(Kind::Rgb, 8, 3, {.ignored = bytesPerPixel - 3});
    form.red_ = 2;
    form.blue_ = 0;
    return form;
}

std::uint64_t LumaForm::RowBytes(std::uint64_t width) const
{
    // width < 2^32 and bits * samples <= 16 * 68: no overflow.
    return (width * static_cast<std::uint64_t>(bits_) * static_cast<std::uint64_t>(samples_) + 7)
        / 8;
}

// Sample `index` of a row of whole-byte samples (index counts samples).
std::uint32_t LumaForm::Sample(const std::uint8_t* row, std::uint64_t index) const
{
    if (bits_ == 8)
        return row[index];
    const std::uint8_t* at = row + 2 * index;
    return order_ == ByteOrder::Big ? std::uint32_t{at[0]} << 8 | at[1]
                                    : std::uint32_t{at[1]} << 8 | at[0];
}

// A colour channel of the pixel whose first sample is `first`, over white
// paper when the pixel has alpha, turned to min-is-black, still in its bits.
std::uint32_t LumaForm::Channel(const std::uint8_t* row, std::uint64_t first, int offset) const
{
    // Min-is-white is undone before compositing because OverWhite8 and OverWhite16 take the
    // largest value as white paper.
    std::uint32_t value = Sample(row, first + static_cast<std::uint64_t>(offset));
    if (minIsWhite_)
        value = MinIsBlack(value, bits_);
    if (alpha_) {
        // Alpha directly follows the colour: sample 1 after grey, sample 3 after three channels.
        const std::uint32_t alpha = Sample(row, first + (kind_ == Kind::Grey ? 1 : 3));
        value = bits_ == 8 ? OverWhite8(value, alpha) : OverWhite16(value, alpha);
    }
    // 16-bit samples are composited at full depth and reduced to 8 bits only here.
    return bits_ == 8 ? value : EightBitsOf16(value);
}

std::uint8_t LumaForm::LumaAt(const std::uint8_t* row, std::uint32_t x) const
{
    switch (kind_) {
    case Kind::Packed: {
        if (bits_ == 8)
            return table_[row[x]];
        const std::uint64_t bit = std::uint64_t{x} * static_cast<std::uint64_t>(bits_);
        // Samples fill a byte from its high bits down. With 2 bits and x = 5, bit is 10, so the
        // sample lies in byte 1 at offset 2 and the shift is 8 - 2 - 2 = 4.
        const unsigned shift = 8 - static_cast<unsigned>(bits_) - static_cast<unsigned>(bit % 8);
        return table_[(row[bit / 8] >> shift) & ((1u << bits_) - 1)];
    }
    case Kind::Grey:
        return static_cast<std::uint8_t>(
            Channel(row, std::uint64_t{x} * static_cast<std::uint64_t>(samples_), 0));
    case Kind::Rgb: {
        const std::uint64_t first = std::uint64_t{x} * static_cast<std::uint64_t>(samples_);
        return LumaOfRgb(Channel(row, first, red_), Channel(row, first, 1),
                         Channel(row, first, blue_));
    }
    }
    // Reached only if kind_ is none of the enumerators, as each case returns.
    return 255;
}

void LumaForm::Lumas(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                     std::uint8_t* out) const
{
    if (kind_ == Kind::Packed && bits_ == 8) {
        const std::uint8_t* at = row + first;
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = table_[at[i]];
        return;
    }
    // This test must come before the general loops below, which would also accept these pixels but
    // compute them one by one.
    if (IsPlainRgb8()) {
        RgbLumas(row + std::uint64_t{first} * static_cast<std::uint64_t>(samples_), count,
                 samples_, RedFirst(), out);
        return;
    }
    // RgbaLumas is given no pixel size, so pixels with ignored samples after their alpha go to
    // WholeLumas instead.
    if (kind_ == Kind::Rgb && bits_ == 8 && alpha_ && samples_ == 4) {
        RgbaLumas(row + 4 * std::uint64_t{first}, count, RedFirst(), out);
    } else if (kind_ == Kind::Packed) {
        for (std::uint32_t i = 0; i < count; ++i)
            out[i] = LumaAt(row, first + i);
    } else if (bits_ == 8) {
        // Depth and colour are settled here, once for the whole stretch, so the loop in WholeLumas
        // does not test them for each pixel.
        kind_ == Kind::Rgb ? WholeLumas<8, true>(row, first, count, out)
                           : WholeLumas<8, false>(row, first, count, out);
    } else {
        kind_ == Kind::Rgb ? WholeLumas<16, true>(row, first, count, out)
                           : WholeLumas<16, false>(row, first, count, out);
    }
}

// LumaAt's rule for whole-byte samples, compiled for each sample size and
// colour, the other choices (alpha, byte order, min-is-white) taken the same
// way at every pixel.
template <int Bits, bool IsRgb>
void LumaForm::WholeLumas(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                          std::uint8_t* out) const
{
    const auto pixelBytes = static_cast<std::uint64_t>(samples_) * (Bits / 8);
    const bool big = order_ == ByteOrder::Big;
    const int alphaAt = IsRgb ? 3 : 1;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Widening first to 64 bits keeps the byte offset from wrapping on wide rows.
        const std::uint8_t* at = row + (std::uint64_t{first} + i) * pixelBytes;
        auto sample = [at, big](int k) -> std::uint32_t {
            if constexpr (Bits == 8)
                return at[k];
            const std::uint8_t* word = at + 2 * k;
            return big ? std::uint32_t{word[0]} << 8 | word[1]
                       : std::uint32_t{word[1]} << 8 | word[0];
        };
        // Read once and shared by the pixel's channels; the 0 is never used, because channel looks
        // at alpha only when alpha_ is set.
        const std::uint32_t alpha = alpha_ ? sample(alphaAt) : 0;
        auto channel = [&](int k) -> std::uint32_t {
            std::uint32_t value = sample(k);
            if (minIsWhite_)
                value = MinIsBlack(value, Bits);
            if (alpha_)
                value = Bits == 8 ? OverWhite8(value, alpha) : OverWhite16(value, alpha);
            return Bits == 8 ? value : EightBitsOf16(value);
        };
        if constexpr (IsRgb)
            out[i] = LumaOfRgb(channel(red_), channel(1), channel(blue_));
        else
            out[i] = static_cast<std::uint8_t>(channel(0));
    }
}

} // namespace tavo::pixels
