#include "measure/sheet_tally.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/bmp/bmp_count.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/loaded_picture.h"
#include "measure/pixels/luma.h"
#include "measure/pixels/packed_histogram.h"
#include "measure/pixels/pass_steps.h"
#include "measure/sheet_rows.h"

namespace tavo {

namespace {

std::uint8_t LumaOfColour(std::uint32_t colour)
{
    if (colour > 0xFFFFFFu)
        return 255; // no colour at all: blank paper
    return pixels::LumaOfRgb(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF);
}

// A TIFF page or a PNG: the reader's count, each row weighed as it passes.
SheetTally TallyDecodedRows(const LoadedPicture& loaded, const std::function<void()>& step)
{
    PassSteps steps(loaded.width, 8 * loaded.file->Size(), step);
    const auto width = static_cast<std::uint64_t>(loaded.width);
    const auto progress = [&steps, width](std::uint64_t done, std::uint64_t total) {
        steps.Progress(done * width, total * width);
    };
    PackedHistogram histogram;
    const auto tap = [&histogram, &loaded](const PackedForm& form, const std::uint8_t* row,
                                           std::uint32_t first, std::uint32_t every) {
        histogram.AddRow(form, row, static_cast<std::uint32_t>(loaded.width), first, every);
    };
    const std::uint64_t black = loaded.kind == LoadedPicture::Kind::Tiff
        ? tiff::CountBlackInPage(*loaded.file, loaded.tiffPage, progress, tap)
        : png::CountBlackInPng(*loaded.file, loaded.png, progress, tap);
    steps.Finish();
    return {static_cast<std::int32_t>(black), histogram.Histogram()};
}

// The lumas of a JPEG's grey decoding, in one pass, told as the given pass of
// `passes` through steps.
pixels::LumaHistogram JpegLumas(const ByteSource& file, const jpeg::JpegLayout& layout,
                                PassSteps& steps, std::uint64_t pass, std::uint64_t passes)
{
    const auto width = static_cast<std::uint32_t>(layout.width);
    PackedHistogram histogram;
    jpeg::ReadJpegRows(
        file, layout, jpeg::JpegOutput::Grey,
        [&steps, pass, passes](std::uint64_t done, std::uint64_t total) {
            steps.Progress(pass * total + done, passes * total);
        },
        [&histogram, width](std::int32_t, const PackedForm& form, const std::uint8_t* row,
                            std::uint32_t) { histogram.AddRow(form, row, width, 0, 1); });
    return histogram.Histogram();
}

// A JPEG: its lumas are the library's grey decoding, and its pure black the
// RGB decoding's (0, 0, 0). A grey file gives both in one pass (its RGB is its
// grey thrice); a colour one is decoded once each way, the first pass the
// first half of the steps.
SheetTally TallyJpeg(const LoadedPicture& loaded, const std::function<void()>& step)
{
    PassSteps steps(loaded.width, 8 * loaded.file->Size(), step);
    const bool grey = loaded.jpeg.colours == jpeg::JpegColours::Grey;
    SheetTally tally{0, JpegLumas(*loaded.file, loaded.jpeg, steps, 0, grey ? 1 : 2)};
    tally.black = grey ? static_cast<std::int32_t>(tally.histogram.bins[0])
                       : static_cast<std::int32_t>(jpeg::CountBlackInJpeg(
                           *loaded.file, loaded.jpeg,
                           [&steps](std::uint64_t done, std::uint64_t total) {
                               steps.Progress(total + done, 2 * total);
                           }));
    steps.Finish();
    return tally;
}

// A PDF page whose image is a plain DCT one: its pure black as the page's
// count has it, then its lumas as the JPEG reader's grey decoding of the
// image, as for a .jpg file. None for any other page.
std::optional<SheetTally> TallyDctPage(const LoadedPicture& loaded,
                                       const std::function<void()>& step)
{
    const std::unique_ptr<ByteSource> jpegFile = pdf::PdfPageLumaJpeg(*loaded.file, loaded.pdfPage);
    if (!jpegFile)
        return std::nullopt;
    PassSteps steps(loaded.width, 8 * loaded.file->Size(), step);
    SheetTally tally;
    tally.black = static_cast<std::int32_t>(pdf::CountBlackInPdfPage(
        *loaded.file, loaded.pdfPage,
        [&steps](std::uint64_t done, std::uint64_t total) { steps.Progress(done, 2 * total); }));
    tally.histogram = JpegLumas(*jpegFile, jpeg::ReadJpegLayout(*jpegFile), steps, 1, 2);
    steps.Finish();
    return tally;
}

// The luma form of a bitmap's plain rows, for the forms the histogram kernels
// take: indices into a table, and blue, green, red in whole bytes.
std::optional<pixels::LumaForm> BitmapLumaForm(const bmp::BmpLayout& layout)
{
    if (layout.encoding != bmp::Encoding::Plain)
        return std::nullopt;
    const bmp::PixelFormat& format = layout.format;
    if (format.IsIndexed()) {
        std::vector<std::uint32_t> colours;
        for (int i = 0; i < format.PaletteSize(); ++i)
            colours.push_back(format.IndexColour(static_cast<unsigned>(i)));
        return pixels::LumaForm::Palette(format.BitCount(), colours);
    }
    if ((format.BitCount() == 24 || format.BitCount() == 32) && format.IsPlainRgb())
        return pixels::LumaForm::Bgr(format.BitCount() / 8);
    return std::nullopt;
}

// A bitmap of plain rows whose form the kernels take: the count's own read,
// each stretch of pixels weighed as it passes.
SheetTally TallyPlainBitmap(const LoadedPicture& loaded, const pixels::LumaForm& form,
                            const std::function<void()>& step)
{
    PassSteps steps(loaded.width, static_cast<std::uint64_t>(loaded.width), step);
    pixels::HistogramCounter histogram(form);
    const std::uint64_t black = bmp::CountBlackInPlainRows(
        *loaded.file, loaded.layout,
        [&steps](std::uint64_t done, std::uint64_t total) { steps.Progress(done, total); },
        [&histogram](const std::uint8_t* bytes, std::uint64_t pixels) {
            // A stretch is at most a read buffer's pixels: it fits 32 bits.
            histogram.AddRow(bytes, static_cast<std::uint32_t>(pixels));
        });
    steps.Finish();
    return {static_cast<std::int32_t>(black), histogram.Histogram()};
}

// A region of a bitmap of plain rows whose pixels are whole bytes: the
// count's own read of the region's bytes alone, its rows and columns as a
// bitmap of their own laid over the file's (the rows above its last stored
// one with the file's stride, that one alone, so that no read passes the
// region's last byte). With a histogram, each stretch weighed as it passes.
// None for any other sheet.
std::optional<SheetTally> TallyPlainBitmapRegion(const LoadedPicture& loaded,
                                                 const SheetRegion& region, bool histogram,
                                                 const std::function<void()>& step)
{
    const bmp::BmpLayout& layout = loaded.layout;
    if (loaded.kind != LoadedPicture::Kind::Bitmap || layout.encoding != bmp::Encoding::Plain
        || layout.format.BitCount() % 8 != 0)
        return std::nullopt;
    std::optional<pixels::LumaForm> form;
    if (histogram) {
        form = BitmapLumaForm(layout);
        if (!form)
            return std::nullopt;
    }
    const auto bytesPerPixel = static_cast<std::uint64_t>(layout.format.BitCount() / 8);
    const std::int32_t storedFirst =
        layout.topDown ? region.top : layout.height - region.top - region.height;
    bmp::BmpLayout part = layout;
    part.width = region.width;
    part.dataOffset = layout.dataOffset + static_cast<std::uint64_t>(storedFirst) * layout.rowStride
        + static_cast<std::uint64_t>(region.left) * bytesPerPixel;
    const std::uint64_t lastRowBytes = static_cast<std::uint64_t>(region.width) * bytesPerPixel;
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
    const auto progress = [&steps, &before, total](std::uint64_t done, std::uint64_t) {
        steps.Progress(before + done, total);
    };
    if (region.height > 1) {
        part.height = region.height - 1;
        black += bmp::CountBlackInPlainRows(*loaded.file, part, progress, tap);
    }
    before = aboveBytes;
    part.height = 1;
    part.dataOffset += aboveBytes;
    part.rowStride = lastRowBytes;
    black += bmp::CountBlackInPlainRows(*loaded.file, part, progress, tap);
    steps.Finish();
    SheetTally tally{static_cast<std::int32_t>(black), {}};
    if (weighed)
        tally.histogram = weighed->Histogram();
    return tally;
}

// The steps of a pass over pixels told in any order: they follow the share of
// the pixels told so far, but in the file's bytes, as the count's do.
class PixelsTold {
public:
    PixelsTold(PassSteps& steps, std::uint64_t total, std::uint64_t fileBytes)
        : steps_(steps), total_(total), fileBytes_(std::max<std::uint64_t>(fileBytes, 1))
    {
    }

    void Told(std::uint64_t pixels)
    {
        done_ += pixels;
        const auto bytes = static_cast<std::uint64_t>(
            static_cast<unsigned __int128>(std::min(done_, total_)) * fileBytes_ / total_);
        steps_.Progress(bytes, fileBytes_);
    }

    // The pixels not told (none, from a sound reader).
    std::uint64_t Untold() const { return done_ < total_ ? total_ - done_ : 0; }

private:
    PassSteps& steps_;
    const std::uint64_t total_;
    const std::uint64_t fileBytes_;
    std::uint64_t done_ = 0;
};

// Any other sheet: its pixels' colours. The steps follow the share of the
// pixels told so far, but in the file's bytes, as the count's do: run-length
// codes may claim far more pixels than their bytes hold.
class ColourTally final : public SheetPixelSink {
public:
    ColourTally(PassSteps& steps, std::uint64_t total, std::uint64_t fileBytes)
        : told_(steps, total, fileBytes)
    {
    }

    void Run(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t count,
             std::uint32_t colour) override
    {
        if (colour == 0)
            black_ += count;
        histogram_.bins[LumaOfColour(colour)] += count;
        told_.Told(count);
    }

    void Colours(std::int32_t, std::int32_t, std::uint32_t,
                 std::span<const std::uint32_t> colours) override
    {
        // Neighbours are mostly of one colour (the paper): its luma is kept,
        // and the pixels go to four part histograms in turn, so that one bin
        // is not added to at every pixel.
        std::uint32_t lastColour = lastColour_;
        std::uint8_t lastLuma = lastLuma_;
        std::uint64_t black = 0;
        std::size_t i = 0;
        for (const std::uint32_t colour : colours) {
            black += colour == 0;
            if (colour != lastColour) {
                lastColour = colour;
                lastLuma = LumaOfColour(colour);
            }
            ++parts_[i++ & 3][lastLuma];
        }
        lastColour_ = lastColour;
        lastLuma_ = lastLuma;
        black_ += black;
        told_.Told(colours.size());
    }

    // Pixels a reader never tells (none should be) are blank paper.
    SheetTally Tally() const
    {
        SheetTally tally{static_cast<std::int32_t>(black_), histogram_};
        for (const auto& part : parts_) {
            for (std::size_t bin = 0; bin < part.size(); ++bin)
                tally.histogram.bins[bin] += part[bin];
        }
        tally.histogram.bins[255] += told_.Untold();
        return tally;
    }

private:
    PixelsTold told_;
    std::uint64_t black_ = 0;
    pixels::LumaHistogram histogram_;
    std::array<std::array<std::uint64_t, 256>, 4> parts_{};
    std::uint32_t lastColour_ = 0xFFFFFFFFu; // no colour at all, whose luma is 255
    std::uint8_t lastLuma_ = 255;
};

// The pure black alone of the pixels told.
class BlackTally final : public SheetPixelSink {
public:
    BlackTally(PassSteps& steps, std::uint64_t total, std::uint64_t fileBytes)
        : told_(steps, total, fileBytes)
    {
    }

    void Run(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t count,
             std::uint32_t colour) override
    {
        if (colour == 0)
            black_ += count;
        told_.Told(count);
    }

    void Colours(std::int32_t, std::int32_t, std::uint32_t,
                 std::span<const std::uint32_t> colours) override
    {
        std::uint64_t black = 0;
        for (const std::uint32_t colour : colours)
            black += colour == 0;
        black_ += black;
        told_.Told(colours.size());
    }

    std::uint64_t Black() const { return black_; }

private:
    PixelsTold told_;
    std::uint64_t black_ = 0;
};

std::uint64_t MostSteps(const LoadedPicture& loaded)
{
    if (loaded.kind == LoadedPicture::Kind::Bitmap && loaded.layout.encoding == bmp::Encoding::Plain)
        return static_cast<std::uint64_t>(loaded.width);
    return loaded.file ? 8 * loaded.file->Size() : static_cast<std::uint64_t>(loaded.width);
}

} // namespace

SheetTally TallySheet(const SheetPicture& picture, const std::function<void()>& afterEachColumn)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || loaded->width == 0)
        return {};
    if (loaded->height == 0) {
        PassSteps(loaded->width, 0, afterEachColumn).Finish();
        return {};
    }
    if (loaded->kind == LoadedPicture::Kind::Tiff || loaded->kind == LoadedPicture::Kind::Png)
        return TallyDecodedRows(*loaded, afterEachColumn);
    if (loaded->kind == LoadedPicture::Kind::Jpeg)
        return TallyJpeg(*loaded, afterEachColumn);
    if (loaded->kind == LoadedPicture::Kind::Pdf) {
        if (std::optional<SheetTally> tally = TallyDctPage(*loaded, afterEachColumn))
            return *tally;
    }
    if (loaded->kind == LoadedPicture::Kind::Icon || loaded->kind == LoadedPicture::Kind::Metafile)
        throw Error(messages::kNotABitmap); // at the first pixel, before any step

    if (loaded->kind == LoadedPicture::Kind::Bitmap) {
        if (const std::optional<pixels::LumaForm> form = BitmapLumaForm(loaded->layout))
            return TallyPlainBitmap(*loaded, *form, afterEachColumn);
    }
    PassSteps steps(loaded->width, MostSteps(*loaded), afterEachColumn);
    const std::uint64_t total =
        static_cast<std::uint64_t>(loaded->width) * static_cast<std::uint64_t>(loaded->height);
    ColourTally tally(steps, total, loaded->file ? loaded->file->Size() : 0);
    VisitSheetPixels(picture, SheetRegion{0, 0, loaded->width, loaded->height}, tally);
    steps.Finish();
    return tally.Tally();
}

namespace {

// The lumas inside a region of a JPEG file (a .jpg, or a PDF page's plain DCT
// image), as the JPEG reader's grey decoding gives them.
pixels::LumaHistogram JpegRegionLumas(const ByteSource& file, const jpeg::JpegLayout& layout,
                                      const SheetRegion& region)
{
    PackedHistogram histogram;
    const auto left = static_cast<std::size_t>(region.left);
    const auto width = static_cast<std::uint32_t>(region.width);
    jpeg::DecodeJpegRegion(
        file, layout, jpeg::JpegOutput::Grey,
        Region{region.left, region.top, region.width, region.height},
        [&histogram, &region, left, width](std::int32_t y, const PackedForm& form,
                                           const std::uint8_t* row, std::uint32_t) {
            if (y >= region.top && y - region.top < region.height)
                histogram.AddRow(form, row + left, width, 0, 1); // a byte a pixel
        });
    return histogram.Histogram();
}

} // namespace

SheetTally TallySheetRegion(const SheetPicture& picture, const SheetRegion& region,
                            const std::function<void()>& afterEachColumn)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || region.width == 0)
        return {};
    if (region.height == 0) {
        PassSteps(region.width, 0, afterEachColumn).Finish();
        return {};
    }
    if (loaded->kind == LoadedPicture::Kind::Icon || loaded->kind == LoadedPicture::Kind::Metafile)
        throw Error(messages::kNotABitmap);
    if (std::optional<SheetTally> tally =
            TallyPlainBitmapRegion(*loaded, region, true, afterEachColumn))
        return *tally;
    if (loaded->kind == LoadedPicture::Kind::Jpeg) {
        // Pure black as for every sheet, then the lumas of the grey decoding.
        const std::int32_t black = CountBlackInRegion(picture, region, afterEachColumn);
        return {black, JpegRegionLumas(*loaded->file, loaded->jpeg, region)};
    }
    if (loaded->kind == LoadedPicture::Kind::Pdf) {
        // A page's plain DCT image likewise, its JPEG file taken out once.
        if (const std::unique_ptr<ByteSource> jpegFile =
                pdf::PdfPageLumaJpeg(*loaded->file, loaded->pdfPage)) {
            const std::int32_t black = CountBlackInRegion(picture, region, afterEachColumn);
            return {black, JpegRegionLumas(*jpegFile, jpeg::ReadJpegLayout(*jpegFile), region)};
        }
    }
    PassSteps steps(region.width, MostSteps(*loaded), afterEachColumn);
    const std::uint64_t total =
        static_cast<std::uint64_t>(region.width) * static_cast<std::uint64_t>(region.height);
    ColourTally tally(steps, total, loaded->file ? loaded->file->Size() : 0);
    VisitSheetPixels(picture, region, tally);
    steps.Finish();
    return tally.Tally();
}

bool RegionBlackIsFast(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    return loaded && loaded->kind == LoadedPicture::Kind::Bitmap
        && loaded->layout.encoding == bmp::Encoding::Plain
        && loaded->layout.format.BitCount() % 8 == 0;
}

std::int32_t CountBlackInRegion(const SheetPicture& picture, const SheetRegion& region,
                                const std::function<void()>& afterEachColumn)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || region.width == 0)
        return 0;
    if (region.height == 0) {
        PassSteps(region.width, 0, afterEachColumn).Finish();
        return 0;
    }
    if (loaded->kind == LoadedPicture::Kind::Icon || loaded->kind == LoadedPicture::Kind::Metafile)
        throw Error(messages::kNotABitmap);
    if (std::optional<SheetTally> tally =
            TallyPlainBitmapRegion(*loaded, region, false, afterEachColumn))
        return tally->black;
    PassSteps steps(region.width, MostSteps(*loaded), afterEachColumn);
    const std::uint64_t total =
        static_cast<std::uint64_t>(region.width) * static_cast<std::uint64_t>(region.height);
    BlackTally tally(steps, total, loaded->file ? loaded->file->Size() : 0);
    VisitSheetPixels(picture, region, tally);
    steps.Finish();
    return static_cast<std::int32_t>(tally.Black());
}

} // namespace tavo
