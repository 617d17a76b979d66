#include "png/png_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "error.h"
#include "png/png_decoder.h"
#include "error_messages.h"

namespace tavo::png {

namespace {

// Adam7: the first column and the column step of each pass.
constexpr std::uint32_t kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::uint32_t kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr std::uint32_t kPassFirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr std::uint32_t kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};

// The rows an image stores: its height, or for Adam7 the rows of the passes
// that have any pixels.
std::uint64_t StoredRows(const PngDecoder& decoder)
{
    const std::uint64_t height = decoder.Height();
    if (!decoder.Interlaced())
        return height;
    std::uint64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (decoder.Width() > kPassFirstColumn[pass] && height > kPassFirstRow[pass])
            rows += (height - kPassFirstRow[pass] + kPassRowStep[pass] - 1) / kPassRowStep[pass];
    }
    return rows;
}

// Checks the header against the memory budget and the 32-bit count.
PackedForm CheckedForm(PngDecoder& decoder)
{
    const std::uint64_t width = decoder.Width();
    const std::uint64_t height = decoder.Height();
    PackedForm form = decoder.Form();
    if (width * height > INT32_MAX || form.RowBytes(width) > kMaxRowBytes)
        throw Error(messages::BitmapTooBig(static_cast<std::int64_t>(width),
                                           static_cast<std::int64_t>(height)));
    return form;
}

// A second decoder over the same file: the header it finds must be the one
// the layout saw, or the file changed.
PackedForm StartAgain(PngDecoder& decoder, const PngLayout& layout)
{
    PackedForm form = CheckedForm(decoder);
    if (decoder.Width() != static_cast<std::uint32_t>(layout.width)
        || decoder.Height() != static_cast<std::uint32_t>(layout.height))
        throw Error(messages::kBitmapNotValid);
    decoder.Start();
    return form;
}

} // namespace

PngLayout ReadPngLayout(const ByteSource& file)
{
    PngDecoder decoder(file);
    CheckedForm(decoder);
    PngLayout layout;
    layout.width = static_cast<std::int32_t>(decoder.Width());
    layout.height = static_cast<std::int32_t>(decoder.Height());
    return layout;
}

std::uint64_t CountBlackInPng(const ByteSource& file, const PngLayout& layout,
                              const PassProgress& progress)
{
    PngDecoder decoder(file);
    const PackedForm form = StartAgain(decoder, layout);
    const auto width = static_cast<std::uint32_t>(layout.width);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(form.RowBytes(width)));
    const std::uint64_t total = StoredRows(decoder);
    const std::uint64_t rowsPerProgress = RowsPerProgress(width);
    std::uint64_t done = 0;
    std::uint64_t black = 0;
    std::uint32_t y = 0;
    int pass = 0;
    while (decoder.NextRow(y, pass)) {
        // An interlaced row only places its pass's pixels, and small ones
        // are merged into the bytes there: start each from a clean row.
        if (decoder.Interlaced())
            std::fill(row.begin(), row.end(), std::uint8_t{0});
        decoder.DecodeRow(row.data(), row.size());
        black += decoder.Interlaced()
            ? form.CountBlackEvery(row.data(), width, kPassFirstColumn[pass],
                                   kPassColumnStep[pass])
            : form.CountBlack(row.data(), width);
        if (++done % rowsPerProgress == 0 && progress)
            progress(std::min(done, total), total);
    }
    if (done != total)
        throw Error(messages::kBitmapNotValid);
    decoder.Finish();
    if (progress && total > 0)
        progress(total, total);
    return black;
}

void DecodePngRows(const ByteSource& file, const PngLayout& layout, const RowVisitor& visit)
{
    DecodePngRegion(file, layout, RowWindow{0, 0, layout.width, layout.height},
                    AsColourRows(layout.width, visit));
}

void DecodePngRegion(const ByteSource& file, const PngLayout& layout, const RowWindow& window,
                     const PackedRowVisitor& visit)
{
    const auto width = static_cast<std::uint32_t>(layout.width);
    const auto bottom = static_cast<std::uint32_t>(window.top + window.height);
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> band;
    // Rows come in order unless interlaced; then each band of rows takes a pass
    // through the whole file, its rows filled in pass by pass.
    for (auto top = static_cast<std::uint32_t>(window.top); top < bottom;) {
        PngDecoder decoder(file);
        const PackedForm form = StartAgain(decoder, layout);
        const std::size_t rowBytes = static_cast<std::size_t>(form.RowBytes(width));
        scratch.resize(rowBytes);
        const std::uint64_t total = StoredRows(decoder);
        std::uint64_t done = 0;
        std::uint32_t y = 0;
        int pass = 0;
        if (!decoder.Interlaced()) {
            while (decoder.NextRow(y, pass)) {
                decoder.DecodeRow(scratch.data(), rowBytes);
                ++done;
                if (y < top)
                    continue;
                visit(static_cast<std::int32_t>(y), form, scratch.data());
                if (y + 1 >= bottom && done != total)
                    return; // the rows below the window are not wanted
            }
            if (done != total)
                throw Error(messages::kBitmapNotValid);
            decoder.Finish();
            return;
        }
        const std::uint32_t bandRows = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            bottom - top, std::max<std::uint64_t>(1, kInterlacedBand / std::max<std::size_t>(
                                                         rowBytes, 1))));
        band.assign(std::size_t{bandRows} * rowBytes, 0);
        while (decoder.NextRow(y, pass)) {
            const bool inBand = y >= top && y - top < bandRows;
            if (!inBand)
                std::fill(scratch.begin(), scratch.end(), std::uint8_t{0});
            decoder.DecodeRow(inBand ? band.data() + std::size_t{y - top} * rowBytes
                                     : scratch.data(),
                              rowBytes);
            ++done;
        }
        if (done != total)
            throw Error(messages::kBitmapNotValid);
        decoder.Finish();
        for (std::uint32_t r = 0; r < bandRows; ++r)
            visit(static_cast<std::int32_t>(top + r), form,
                  band.data() + std::size_t{r} * rowBytes);
        top += bandRows;
    }
}

} // namespace tavo::png
