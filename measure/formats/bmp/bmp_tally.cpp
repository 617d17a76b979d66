/*
 * Counts the black pixels of plain rows and, in the same read, weighs them into a luma histogram.
 * Both functions hang a callback on CountBlackInPlainRows, which hands over each stretch of stored
 * bytes, so the file is not read a second time for the histogram. A form they cannot take gives
 * nullopt before any pixel is read or any step told. The region's version describes its rectangle
 * as a smaller bitmap in an altered copy of the layout, and so needs no reading loop of its own.
 */
#include "measure/formats/bmp/bmp_tally.h"

#include <vector>

#include "measure/formats/bmp/bmp_count.h"
#include "measure/pixels/luma.h"
#include "measure/pixels/luma_form.h"
#include "measure/pixels/pass_steps.h"

namespace tavo::bmp {

namespace {

// The luma form of a bitmap's plain rows, for the forms the histogram kernels
// take: indices into a table, and blue, green, red in whole bytes.
std::optional<pixels::LumaForm> BitmapLumaForm(const BmpLayout& layout)
{
    if (layout.encoding != Encoding::Plain)
        return std::nullopt;
    const PixelFormat& format = layout.format;
    if (format.IsIndexed()) {
        std::vector<std::uint32_t> colours;
        // The table goes through IndexColour, as in DecodePlainPixels, so an index is weighed by
        // the colour it is shown in.
        for (int i = 0; i < format.PaletteSize(); ++i)
            colours.push_back(format.IndexColour(static_cast<unsigned>(i)));
        return pixels::LumaForm::Palette(format.BitCount(), colours);
    }
    // 16-bit pixels, and wider ones with channels in other places, fall through to nullopt.
    if ((format.BitCount() == 24 || format.BitCount() == 32) && format.IsPlainRgb())
        return pixels::LumaForm::Bgr(format.BitCount() / 8);
    return std::nullopt;
}

} // namespace

std::optional<SheetTally> TallyPlainBitmap(const ByteSource& file, const BmpLayout& layout,
                                           const std::function<void()>& step)
{
    const std::optional<pixels::LumaForm> form = BitmapLumaForm(layout);
    if (!form)
        return std::nullopt;
    PassSteps steps(layout.width, static_cast<std::uint64_t>(layout.width), step);
    pixels::HistogramCounter histogram(*form);
    const std::uint64_t black = CountBlackInPlainRows(
        file, layout,
        [&steps](std::uint64_t done, std::uint64_t total) { steps.Progress(done, total); },
        [&histogram](const std::uint8_t* bytes, std::uint64_t pixels) {
            // A stretch is at most a read buffer's pixels: it fits 32 bits.
            histogram.AddRow(bytes, static_cast<std::uint32_t>(pixels));
        });
    steps.Finish();
    return SheetTally{static_cast<std::int32_t>(black), histogram.Histogram()};
}

std::optional<SheetTally> TallyPlainBitmapRegion(const ByteSource& file, const BmpLayout& layout,
                                                 const Region& region, bool histogram,
                                                 const std::function<void()>& step)
{
    // Whole-byte pixels let a region start at any column, since its left edge is then a byte
    // offset.
    if (layout.encoding != Encoding::Plain
        || layout.format.BitCount() % 8 != 0)
        return std::nullopt;
    // Stays empty when no histogram is wanted, so 16-bit pixels, which have no luma form, can
    // still be counted.
    std::optional<pixels::LumaForm> form;
    if (histogram) {
        form = BitmapLumaForm(layout);
        if (!form)
            return std::nullopt;
    }
    const auto bytesPerPixel = static_cast<std::uint64_t>(layout.format.BitCount() / 8);
    // Bottom-up files store the region's lowest row first. With 100 rows, a region at top 10 of
    // height 20 begins at stored row 100 - 10 - 20 = 70 and ends at 89, which is shown row 10.
    const std::int32_t storedFirst =
        layout.topDown ? region.top : layout.height - region.top - region.height;
    BmpLayout part = layout;
    part.width = region.width;
    part.dataOffset = layout.dataOffset + static_cast<std::uint64_t>(storedFirst) * layout.rowStride
        + static_cast<std::uint64_t>(region.left) * bytesPerPixel;
    const std::uint64_t lastRowBytes = static_cast<std::uint64_t>(region.width) * bytesPerPixel;
    // Needs a region of at least one row. For 20 rows of 10 pixels at 24 bits and a stride of 300,
    // this is 19 * 300 = 5700, and the total is 5700 + 30 = 5730.
    const std::uint64_t aboveBytes =
        static_cast<std::uint64_t>(region.height - 1) * layout.rowStride;
    const std::uint64_t total = aboveBytes + lastRowBytes;

    PassSteps steps(region.width, static_cast<std::uint64_t>(region.width), step);
    std::optional<pixels::HistogramCounter> weighed;
    if (form)
        weighed.emplace(*form);
    const auto tap = [&weighed](const std::uint8_t* bytes, std::uint64_t pixels) {
        if (weighed)
            weighed->AddRow(bytes, static_cast<std::uint32_t>(pixels));
    };
    std::uint64_t black = 0;
    std::uint64_t before = 0;
    // Each of the two counts below knows only its own total, so that one is ignored and the bytes
    // of the first are added to the second's.
    const auto progress = [&steps, &before, total](std::uint64_t done, std::uint64_t) {
        steps.Progress(before + done, total);
    };
    // A region of one row has nothing above its last stored row and goes straight to the second
    // count.
    if (region.height > 1) {
        part.height = region.height - 1;
        black += CountBlackInPlainRows(file, part, progress, tap);
    }
    before = aboveBytes;
    part.height = 1;
    // Moves on from the region's first stored row to its last; the left offset is already in it.
    part.dataOffset += aboveBytes;
    part.rowStride = lastRowBytes;
    black += CountBlackInPlainRows(file, part, progress, tap);
    steps.Finish();
    SheetTally tally{static_cast<std::int32_t>(black), {}};
    if (weighed)
        tally.histogram = weighed->Histogram();
    return tally;
}

} // namespace tavo::bmp
