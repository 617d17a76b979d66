#include "measure/formats/jpeg/jpeg_reader.h"

#include <algorithm>
#include <memory>

#include <cstdio>
#include <jpeglib.h>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/jpeg/jpeg_decoder.h"

namespace tavo::jpeg {

namespace {

PackedForm FormOf(JpegOutput output)
{
    return output == JpegOutput::Rgb ? PackedForm::Rgb(8, 3) : PackedForm::Grey(8, false, 1);
}

// A second decoder over the same file: the picture it finds must be the one
// the layout saw, or the file changed.
void CheckSame(const JpegDecoder& decoder, const JpegLayout& layout)
{
    const JpegLayout& found = decoder.Layout();
    if (found.width != layout.width || found.height != layout.height
        || found.components != layout.components || found.colours != layout.colours
        || found.multiScan != layout.multiScan)
        throw Error(messages::kBitmapNotValid);
}

// The rows from the top on, y and the row's bytes to sink(y, row) until it
// says false; the whole pass (and Finish) when it never does.
template <typename Sink>
void ReadRows(const ByteSource& file, const JpegLayout& layout, JpegOutput output,
              const PassProgress& progress, std::int32_t first, Sink&& sink)
{
    JpegDecoder decoder(file);
    CheckSame(decoder, layout);
    const auto width = static_cast<std::uint64_t>(layout.width);
    const auto height = static_cast<std::uint64_t>(layout.height);
    const std::uint64_t every = RowsPerProgress(width);
    decoder.Start(output, progress, every);
    const std::uint64_t before = layout.multiScan ? height : 0;
    const std::uint64_t total = before + height;
    if (first > 0)
        decoder.SkipRows(static_cast<std::uint32_t>(first));
    const std::uint64_t rowBytes = decoder.RowBytes();
    const auto band =
        std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes * JpegDecoder::kMaxBandRows);
    for (auto y = static_cast<std::uint64_t>(first); y < height;) {
        const std::uint32_t rows = decoder.ReadRows(
            band.get(), static_cast<std::uint32_t>(
                            std::min<std::uint64_t>(height - y, JpegDecoder::kMaxBandRows)));
        for (std::uint32_t r = 0; r < rows; ++r, ++y) {
            if (!sink(static_cast<std::int32_t>(y), band.get() + r * rowBytes))
                return;
            if ((y + 1) % every == 0 && progress)
                progress(before + y + 1, total);
        }
    }
    decoder.Finish();
    if (progress && total > 0)
        progress(total, total);
}

} // namespace

const char* JpegLibraryVersion()
{
#define TAVO_JPEG_TEXT(version) #version
#define TAVO_JPEG_VERSION(version) TAVO_JPEG_TEXT(version)
    return "libjpeg-turbo " TAVO_JPEG_VERSION(LIBJPEG_TURBO_VERSION);
#undef TAVO_JPEG_VERSION
#undef TAVO_JPEG_TEXT
}

JpegLayout ReadJpegLayout(const ByteSource& file)
{
    return JpegDecoder(file).Layout();
}

std::uint64_t CountBlackInJpeg(const ByteSource& file, const JpegLayout& layout,
                               const PassProgress& progress)
{
    // The library turns a grey sample into red, green and blue alike, so a
    // grey picture's black pixels are its samples of 0: its grey rows are
    // counted, at half the cost of its RGB ones.
    const JpegOutput output =
        layout.colours == JpegColours::Grey ? JpegOutput::Grey : JpegOutput::Rgb;
    const PackedForm form = FormOf(output);
    const auto width = static_cast<std::uint32_t>(layout.width);
    std::uint64_t black = 0;
    ReadRows(file, layout, output, progress, 0,
             [&](std::int32_t, const std::uint8_t* row) {
                 black += form.CountBlack(row, width);
                 return true;
             });
    return black;
}

void ReadJpegRows(const ByteSource& file, const JpegLayout& layout, JpegOutput output,
                  const PassProgress& progress, const PackedRowVisitor& visit)
{
    const PackedForm form = FormOf(output);
    ReadRows(file, layout, output, progress, 0, [&](std::int32_t y, const std::uint8_t* row) {
        visit(y, form, row, 0);
        return true;
    });
}

void DecodeJpegRegion(const ByteSource& file, const JpegLayout& layout, JpegOutput output,
                      const Region& window, const PackedRowVisitor& visit)
{
    if (window.height <= 0)
        return;
    const PackedForm form = FormOf(output);
    const std::int32_t bottom = window.top + window.height;
    // A window down to the last row is read on to the end marker, as a pass is.
    ReadRows(file, layout, output, {}, window.top, [&](std::int32_t y, const std::uint8_t* row) {
        visit(y, form, row, 0);
        return y + 1 < bottom || bottom >= layout.height;
    });
}

} // namespace tavo::jpeg
