#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "measure/pixels/luma_form.h"
#include "measure/pixels/region.h"

namespace tavo {

// How many decoded rows pass between two reports of a pass's progress: 256,
// or fewer when rows are wide, so that a report (and with it a chance to stop)
// comes at least every kPixelsPerProgress pixels of however few rows.
inline constexpr std::uint64_t kPixelsPerProgress = 256u << 10;
inline constexpr std::uint64_t RowsPerProgress(std::uint64_t width)
{
    const std::uint64_t rows = width == 0 ? 256 : kPixelsPerProgress / width;
    return rows < 1 ? 1 : rows > 256 ? 256 : rows;
}

class PackedForm;
// Gets a region's rows top to bottom as stored: y, how the row's pixels decide
// black, and the row's bytes from column rowStart on (a multiple of 8, so that
// the row starts at a whole byte; 0 for a whole row), reaching at least to the
// region's last column.
using PackedRowVisitor = std::function<void(std::int32_t y, const PackedForm& form,
                                            const std::uint8_t* row, std::uint32_t rowStart)>;
// Gets whole rows top to bottom: y and every pixel's colour (see
// PackedForm::Colours).
using ColourRowVisitor =
    std::function<void(std::int32_t y, std::span<const std::uint32_t> colours)>;

// Gets a stored row's pixels in a region: y, how they decide black, the row
// (whole, the pixels of its pass at their places), and the columns of the
// pass: first, first + step, ... (step 1 but for
// an interlaced PNG's passes).
using PassRowVisitor = std::function<void(std::int32_t y, const PackedForm& form,
                                          const std::uint8_t* row, std::uint32_t first,
                                          std::uint32_t step)>;

// Gets each row a count reads, beside the count: how its pixels are stored,
// the row (whole), and the columns the row holds: first, first + step, ...
// below the width (0 and 1 but for an interlaced PNG's passes).
using CountedRowTap = std::function<void(const PackedForm& form, const std::uint8_t* row,
                                         std::uint32_t first, std::uint32_t step)>;

// A packed row visitor for rows `width` pixels wide that hands each row on to
// visit as colours.
PackedRowVisitor AsColourRows(std::int32_t width, const ColourRowVisitor& visit);

// Transparency, for pictures on white paper: a pixel is its colour laid over
// white, so a transparent background (stored, say, as black of alpha 0) is
// blank paper, and only a black pixel that is wholly opaque is pure black.
// For a colour sample c and an alpha a, both of depth max M = 2^bits - 1:
//   alpha as stored (unassociated): c' = (c * a + M * (M - a) + floor(M / 2)) / M,
//     rounded down: for 8 bits (c * a + 255 * (255 - a) + 127) / 255, for 16
//     bits (c * a + 65535 * (65535 - a) + 32767) / 65535;
//   premultiplied (associated) alpha: c' = min(M, c + (M - a));
//   a stored colour named transparent (PNG's tRNS): c' = M, white paper.
// c' then becomes an 8-bit colour as an opaque sample would. Either way c' is 0
// only for c = 0 and a = M: pure black is black and fully opaque, and a pixel
// only partly covered is a colour of its own (how dark, a threshold decides).
struct Transparency {
    int alphaAt = -1; // the pixel's sample that holds alpha, or -1: opaque
    bool premultiplied = false;
    bool keyed = false; // pixels stored as key[] (colour samples only) are clear
    std::uint32_t key[3] = {};
};

// A 0xRRGGBB colour laid over white paper by an 8-bit alpha, unassociated
// (as a PNG palette's tRNS gives it).
std::uint32_t OverWhite8(std::uint32_t colour, std::uint32_t alpha);

// How the pixels of a decoded row decide "black" and their colour, for the
// readers whose libraries hand out rows as stored: samples packed from the high
// bit of each byte down, 16-bit samples in the machine's byte order, the samples
// of a pixel side by side. A pixel counts exactly when its colour is 0.
class PackedForm {
public:
    // 8-bit grey, one sample: a form to be replaced by the one read.
    PackedForm() : PackedForm(Kind::Grey, 8, 1, {}) {}
    // Grey of 1, 2, 4, 8 or 16 bits, the first of `samples` per pixel (the others
    // are ignored, but for an alpha the transparency names). The black value is 0,
    // or the largest value when the largest is black (a fax scan's 1 bit).
    static PackedForm Grey(int bits, bool maxIsBlack, int samples,
                           const Transparency& transparency = {});
    // Indices of 1, 2, 4 or 8 bits, the first of `samples` per pixel, into a
    // table of 0xRRGGBB colours: the entries of colour 0 are the black ones. An
    // index past the table is blank.
    static PackedForm Palette(int bits, std::vector<std::uint32_t> colours, int samples = 1,
                              const Transparency& transparency = {});
    // Red, green and blue of 1, 2, 4, 8 or 16 bits, the first three of `samples`
    // per pixel: black when all three are 0.
    static PackedForm Rgb(int bits, int samples, const Transparency& transparency = {});

    // The bytes a row of `width` pixels takes (rounded up to a whole byte).
    std::uint64_t RowBytes(std::uint64_t width) const;

    std::uint64_t CountBlack(const std::uint8_t* row, std::uint32_t width) const;
    // Only the pixels at columns first, first + step, ... below width.
    std::uint64_t CountBlackEvery(const std::uint8_t* row, std::uint32_t width,
                                  std::uint32_t first, std::uint32_t step) const;
    // count colours from column first on, as 0xRRGGBB (or kPastTable),
    // 0 exactly where counted.
    void Colours(const std::uint8_t* row, std::uint32_t first, std::uint32_t count,
                 std::uint32_t* out) const;
    // The colours of the pixels at columns first, first + step, ... (count of
    // them).
    void ColoursEvery(const std::uint8_t* row, std::uint32_t first, std::uint32_t step,
                      std::uint32_t count, std::uint32_t* out) const;
    // How many pixels from column x on (at most `most`, most > 0) are stored as
    // pixel x is, and so share its colour: at least 1. Checked a word at a time;
    // for pixels of fewer than 8 bits only from the start of a byte whose
    // samples are all alike, for pixels that straddle bytes never (else 1), so
    // that a long stretch of blank paper is found quickly and a short one
    // costs little.
    std::uint32_t SameRun(const std::uint8_t* row, std::uint32_t x, std::uint32_t most) const;

    int BitsPerPixel() const { return bits_ * samples_; }

    // The luma of pixel x (pixels/luma.h): its colour as the count sees it
    // (min-is-white turned, alpha over white paper), but with 16-bit samples
    // rounded to 8 bits as the rule rounds them; an index past the table is
    // blank paper, 255. One pixel at a time.
    std::uint8_t LumaAt(const std::uint8_t* row, std::uint32_t x) const;
    // The same rule as a luma form for the histogram kernels, for the forms
    // they describe (opaque, or alpha as stored right after the colour);
    // none for the rest (a colour key, premultiplied alpha, samples of fewer
    // than 8 bits beside others), which take LumaAt.
    std::optional<pixels::LumaForm> LumaRule() const;

private:
    enum class Kind { Grey, Palette, Rgb };

    PackedForm(Kind kind, int bits, int samples, const Transparency& transparency)
        : kind_(kind), bits_(bits), samples_(samples), transparency_(transparency)
    {
        if (transparency_.alphaAt >= samples_)
            transparency_.alphaAt = -1; // no such sample: opaque
    }
    std::uint32_t Sample(const std::uint8_t* row, std::uint64_t index) const;
    // byLuma: 16-bit samples rounded as the luma rule rounds them.
    std::uint32_t PixelColour(const std::uint8_t* row, std::uint32_t x, bool byLuma = false) const;
    bool Opaque() const { return transparency_.alphaAt < 0 && !transparency_.keyed; }
    void FillByteCounts();
    template <typename Each>
    void EverySample(const std::uint8_t* row, std::uint64_t first, std::uint64_t step,
                     std::uint64_t count, Each&& each) const;
    void FillPixelPattern();

    Kind kind_;
    int bits_;
    int samples_;
    Transparency transparency_;
    bool maxIsBlack_ = false;
    std::vector<std::uint32_t> colours_; // palette
    // For one sample of up to 8 bits: the black pixels in each byte value,
    // and the colour of each sample value.
    std::vector<std::uint8_t> blackInByte_;
    std::vector<std::uint32_t> valueColour_;
    // For pixels of 1 to 8 whole bytes, grey or RGB: a pixel is black exactly
    // when its bytes, read as one little-endian word and masked, are the pattern.
    int pixelBytes_ = 0; // 0: no pattern
    std::uint64_t blackMask_ = 0;
    std::uint64_t blackPattern_ = 0;
    bool noneBlack_ = false; // the black colour itself is the transparent one
};

} // namespace tavo
