#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "measure/pixels/luma.h"

namespace tavo::pixels {

// The byte order of 16-bit samples in a row (Little is the machine's own on
// x86-64, as libtiff hands samples out; PNG stores them Big).
enum class ByteOrder : std::uint8_t { Little, Big };

// How the samples of a whole-byte pixel (8- or 16-bit samples) are laid out
// beside its colour.
struct SampleOptions {
    bool alpha = false;     // the sample after the colour is its alpha (unassociated)
    int ignored = 0;        // samples after those that the luma does not look at
    ByteOrder order = ByteOrder::Little; // of 16-bit samples
    bool minIsWhite = false; // grey: the largest value is black
};

// How the pixels of a stored row become lumas (see luma.h for the rule). Rows
// are as decoders hand them out: samples of fewer than 8 bits packed from the
// high bit of each byte down, the samples of a pixel side by side. The
// factories refuse, with std::invalid_argument, a form they do not describe
// (the readers check their headers before they get here).
class LumaForm {
public:
    // Grey of 1, 2, 4, 8 or 16 bits. Only 8 and 16 bits take alpha or ignored
    // samples; minIsWhite turns the sample over within its range first.
    static LumaForm Grey(int bits, SampleOptions options = {});
    // Indices of 1, 2, 4 or 8 bits into a colour table (see PaletteLumas).
    static LumaForm Palette(int bits, std::span<const std::uint32_t> colours,
                            std::span<const std::uint8_t> alphas = {});
    // Red, green and blue of 8 or 16 bits, in that order.
    static LumaForm Rgb(int bits, SampleOptions options = {});
    // Blue, green and red of 8 bits, as BMP's 24-bit rows (3 bytes a pixel)
    // and its 32-bit rows of plain masks (4 bytes, the fourth not looked at:
    // BMP ignores alpha, in its count and so in its luma).
    static LumaForm Bgr(int bytesPerPixel);

    // The bytes a row of `width` pixels takes (rounded up to a whole byte).
    std::uint64_t RowBytes(std::uint64_t width) const;

    // The luma of pixel x of a row: the definition, one pixel at a time.
    std::uint8_t LumaAt(const std::uint8_t* row, std::uint32_t x) const;
    // The lumas of `count` pixels from column `first` on, into out[0 .. count).
    void Lumas(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
               std::uint8_t* out) const;

    // ---- For the kernels (histogram, ink count) ----

    enum class Kind : std::uint8_t {
        Packed, // one sample of 1, 2, 4 or 8 bits a pixel, its luma in Table()
        Grey,   // grey of 8 or 16 bits with alpha or ignored samples, or of 16 bits
        Rgb,    // three channels of 8 or 16 bits, maybe alpha or ignored samples
    };
    Kind FormKind() const { return kind_; }
    int SampleBits() const { return bits_; }
    // Whole-byte forms: the bytes a pixel takes.
    int PixelBytes() const { return samples_ * bits_ / 8; }
    // Packed: the luma of each sample value (the first 2^bits entries count).
    const std::array<std::uint8_t, 256>& Table() const { return table_; }
    // 8-bit red, green, blue in 3 or 4 bytes without alpha: the form the
    // vector paths take. Then RedFirst() tells R, G, B from B, G, R.
    bool IsPlainRgb8() const
    {
        return kind_ == Kind::Rgb && bits_ == 8 && !alpha_ && (samples_ == 3 || samples_ == 4);
    }
    bool RedFirst() const { return red_ == 0; }
    // 16-bit grey, one sample a pixel: a luma at most N is a value at most
    // some V (at least for min-is-white), so the count compares values.
    bool IsPlainGrey16() const { return kind_ == Kind::Grey && bits_ == 16 && samples_ == 1; }
    bool MinIsWhite() const { return minIsWhite_; }
    ByteOrder Order() const { return order_; }

private:
    LumaForm() = default;
    static LumaForm Whole(Kind kind, int bits, int colourSamples, SampleOptions options);
    std::uint32_t Sample(const std::uint8_t* row, std::uint64_t index) const;
    std::uint32_t Channel(const std::uint8_t* row, std::uint64_t first, int offset) const;
    template <int Bits, bool IsRgb>
    void WholeLumas(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                    std::uint8_t* out) const;

    Kind kind_ = Kind::Packed;
    int bits_ = 8;
    int samples_ = 1; // a pixel's samples: colour, alpha, ignored
    bool alpha_ = false;
    bool minIsWhite_ = false;
    ByteOrder order_ = ByteOrder::Little;
    int red_ = 0;  // the red and blue samples' places in the pixel
    int blue_ = 2;
    std::array<std::uint8_t, 256> table_{};
};

} // namespace tavo::pixels
