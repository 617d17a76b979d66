#include "measure/formats/png/png_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/png/png_decoder.h"
#include "measure/io/byte_source.h"
#include "measure/io/decode_budget.h"

namespace tavo::png {

namespace {

// Adam7: the first column and the column step of each pass.
constexpr std::uint32_t kPassFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::uint32_t kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};
constexpr std::uint32_t kPassFirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr std::uint32_t kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr int kLastPass = 6;

// The columns of a stored row: all of them, or those of its Adam7 pass.
std::uint32_t FirstColumn(bool interlaced, int pass)
{
    return interlaced ? kPassFirstColumn[pass] : 0;
}

std::uint32_t ColumnStep(bool interlaced, int pass)
{
    return interlaced ? kPassColumnStep[pass] : 1;
}

std::uint64_t PassWidth(std::uint64_t width, bool interlaced, int pass)
{
    const std::uint64_t first = FirstColumn(interlaced, pass);
    const std::uint64_t step = ColumnStep(interlaced, pass);
    return width > first ? (width - first + step - 1) / step : 0;
}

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

// The work (decode_budget.h) of decoding every stored row, as DecoderPass
// spends it.
std::uint64_t StoredWork(const PngDecoder& decoder, const PackedForm& form)
{
    const std::uint64_t width = decoder.Width();
    const std::uint64_t height = decoder.Height();
    if (!decoder.Interlaced())
        return RowsWork(height, form.RowBytes(width));
    std::uint64_t work = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (width <= kPassFirstColumn[pass] || height <= kPassFirstRow[pass])
            continue;
        const std::uint64_t rows =
            (height - kPassFirstRow[pass] + kPassRowStep[pass] - 1) / kPassRowStep[pass];
        work += RowsWork(rows, form.RowBytes(PassWidth(width, true, pass))); // < 2^31 * 2^23
    }
    return work;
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

// One pass of the decoder over the file, the stored rows in order: Next says
// which (image row and pass) comes next, Decode writes its pixels at their
// places in a whole row, spending the work it costs first.
class DecoderPass {
public:
    DecoderPass(const ByteSource& file, const PngLayout& layout)
        : decoder_(file), form_(CheckedForm(decoder_)), budget_(layout.workAllowed)
    {
        // A second decoder over the same file: the header it finds must be
        // the one the layout saw, or the file changed.
        if (decoder_.Width() != static_cast<std::uint32_t>(layout.width)
            || decoder_.Height() != static_cast<std::uint32_t>(layout.height))
            throw Error(messages::kBitmapNotValid);
        rowBytes_ = static_cast<std::size_t>(form_.RowBytes(decoder_.Width()));
        total_ = StoredRows(decoder_);
        decoder_.Start();
    }

    const PackedForm& Form() const { return form_; }
    bool Interlaced() const { return decoder_.Interlaced(); }
    std::size_t RowBytes() const { return rowBytes_; }
    std::uint64_t Done() const { return done_; }
    std::uint64_t Total() const { return total_; }

    bool Next(std::uint32_t& y, int& pass) { return decoder_.NextRow(y, pass); }

    void Decode(std::uint8_t* row, int pass)
    {
        budget_.Spend(1, form_.RowBytes(PassWidth(decoder_.Width(), Interlaced(), pass)));
        decoder_.DecodeRow(row, rowBytes_);
        ++done_;
    }

    // After the last row: every stored row came, and the file's end is sound.
    void Finish()
    {
        if (done_ != total_)
            throw Error(messages::kBitmapNotValid);
        decoder_.Finish();
    }

private:
    PngDecoder decoder_;
    const PackedForm form_;
    DecodeBudget budget_;
    std::size_t rowBytes_ = 0;
    std::uint64_t total_ = 0;
    std::uint64_t done_ = 0;
};

// The bytes of a whole row that hold columns left .. right - 1, left a
// multiple of 8: [begin, end).
struct ByteRange {
    std::size_t begin;
    std::size_t end;
};

ByteRange ColumnBytes(const PackedForm& form, std::uint32_t left, std::uint32_t right)
{
    return {static_cast<std::size_t>(form.RowBytes(left)),
            static_cast<std::size_t>(form.RowBytes(right))};
}

} // namespace

PngLayout ReadPngLayout(const ByteSource& file)
{
    PngDecoder decoder(file);
    const PackedForm form = CheckedForm(decoder);
    PngLayout layout;
    layout.width = static_cast<std::int32_t>(decoder.Width());
    layout.height = static_cast<std::int32_t>(decoder.Height());
    layout.interlaced = decoder.Interlaced();
    layout.bitsPerPixel = form.BitsPerPixel();
    layout.workAllowed = AllowedWork(file.Size(), 1);
    if (StoredWork(decoder, form) > layout.workAllowed)
        throw Error(messages::kDecodingPastItsBytes);
    return layout;
}

namespace {

template <typename Tap>
std::uint64_t CountRows(const ByteSource& file, const PngLayout& layout,
                        const PassProgress& progress, Tap&& tap)
{
    DecoderPass decoding(file, layout);
    const PackedForm& form = decoding.Form();
    const auto width = static_cast<std::uint32_t>(layout.width);
    std::vector<std::uint8_t> row(decoding.RowBytes());
    const std::uint64_t total = decoding.Total();
    const std::uint64_t rowsPerProgress = RowsPerProgress(width);
    std::uint64_t black = 0;
    std::uint32_t y = 0;
    int pass = 0;
    while (decoding.Next(y, pass)) {
        // An interlaced row only places its pass's pixels, and small ones
        // are merged into the bytes there: start each from a clean row.
        if (decoding.Interlaced())
            std::fill(row.begin(), row.end(), std::uint8_t{0});
        decoding.Decode(row.data(), pass);
        if (decoding.Interlaced()) {
            black += form.CountBlackEvery(row.data(), width, kPassFirstColumn[pass],
                                          kPassColumnStep[pass]);
            tap(form, row.data(), kPassFirstColumn[pass], kPassColumnStep[pass]);
        } else {
            black += form.CountBlack(row.data(), width);
            tap(form, row.data(), 0u, 1u);
        }
        if (decoding.Done() % rowsPerProgress == 0 && progress)
            progress(std::min(decoding.Done(), total), total);
    }
    decoding.Finish();
    if (progress && total > 0)
        progress(total, total);
    return black;
}

} // namespace

std::uint64_t CountBlackInPng(const ByteSource& file, const PngLayout& layout,
                              const PassProgress& progress)
{
    return CountRows(file, layout, progress,
                     [](const PackedForm&, const std::uint8_t*, std::uint32_t, std::uint32_t) {});
}

std::uint64_t CountBlackInPng(const ByteSource& file, const PngLayout& layout,
                              const PassProgress& progress, const CountedRowTap& tap)
{
    return CountRows(file, layout, progress, tap);
}

void DecodePngRows(const ByteSource& file, const PngLayout& layout, const RowVisitor& visit)
{
    DecodePngRegion(file, layout, Region{0, 0, layout.width, layout.height},
                    AsColourRows(layout.width, visit));
}

void DecodePngStoredRows(const ByteSource& file, const PngLayout& layout,
                         const Region& window, const PassRowVisitor& visit,
                         std::stop_token stop)
{
    if (stop.stop_requested())
        return;
    DecoderPass decoding(file, layout);
    const auto top = static_cast<std::uint32_t>(window.top);
    const auto bottom = static_cast<std::uint32_t>(window.top + window.height);
    const auto left = static_cast<std::uint32_t>(window.left) / 8 * 8;
    const ByteRange columns = ColumnBytes(decoding.Form(), left,
                                          static_cast<std::uint32_t>(window.left + window.width));
    std::vector<std::uint8_t> row(decoding.RowBytes());
    std::uint32_t y = 0;
    int pass = 0;
    while (decoding.Next(y, pass)) {
        if (stop.stop_requested())
            return;
        const bool interlaced = decoding.Interlaced();
        // The pass's pixels are merged into what the row's bytes hold: the
        // window's bytes start clean.
        if (interlaced && y >= top && y < bottom)
            std::fill(row.begin() + static_cast<std::ptrdiff_t>(columns.begin),
                      row.begin() + static_cast<std::ptrdiff_t>(columns.end), std::uint8_t{0});
        decoding.Decode(row.data(), pass);
        if (y < top || y >= bottom)
            continue;
        visit(static_cast<std::int32_t>(y), decoding.Form(), row.data(),
              FirstColumn(interlaced, pass), ColumnStep(interlaced, pass));
        const bool lastPass = !interlaced || pass == kLastPass;
        if (lastPass && y + 1 >= bottom && decoding.Done() != decoding.Total())
            return; // the rows below the window are not wanted
    }
    decoding.Finish();
}

void DecodePngRegion(const ByteSource& file, const PngLayout& layout, const Region& window,
                     const PackedRowVisitor& visit, std::stop_token stop)
{
    const auto bottom = static_cast<std::uint32_t>(window.top + window.height);
    if (!layout.interlaced) {
        // Rows come in order: each is handed on as it is decoded.
        DecodePngStoredRows(
            file, layout, window,
            [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row, std::uint32_t,
                std::uint32_t) { visit(y, form, row, 0); },
            stop);
        return;
    }
    // Interlaced: the window's rows are complete only after the last pass, so
    // each pass scatters the window's pixels into a band of its rows (the
    // window's columns from a whole byte on), handed on at the end.
    const auto left = static_cast<std::uint32_t>(window.left) / 8 * 8;
    const auto right = static_cast<std::uint32_t>(window.left + window.width);
    const auto bits = static_cast<std::uint64_t>(layout.bitsPerPixel);
    const std::size_t firstByte = static_cast<std::size_t>(left * bits / 8);
    const auto bandRowBytes =
        static_cast<std::size_t>((right * bits + 7) / 8) - firstByte; // > 0
    const std::uint64_t mostRows = std::max<std::uint64_t>(1, kInterlacedBand / bandRowBytes);
    std::vector<std::uint8_t> band;
    for (auto top = static_cast<std::uint32_t>(window.top); top < bottom;) {
        const auto bandRows =
            static_cast<std::uint32_t>(std::min<std::uint64_t>(bottom - top, mostRows));
        band.assign(std::size_t{bandRows} * bandRowBytes, 0);
        std::optional<PackedForm> bandForm;
        DecodePngStoredRows(
            file, layout,
            Region{window.left, static_cast<std::int32_t>(top), window.width,
                      static_cast<std::int32_t>(bandRows)},
            [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row, std::uint32_t,
                std::uint32_t) {
                if (!bandForm)
                    bandForm = form;
                std::uint8_t* into =
                    band.data() + std::size_t{static_cast<std::uint32_t>(y) - top} * bandRowBytes;
                const std::uint8_t* from = row + firstByte;
                for (std::size_t i = 0; i < bandRowBytes; ++i)
                    into[i] |= from[i];
            },
            stop);
        if (stop.stop_requested() || !bandForm)
            return;
        for (std::uint32_t r = 0; r < bandRows; ++r)
            visit(static_cast<std::int32_t>(top + r), *bandForm,
                  band.data() + std::size_t{r} * bandRowBytes, left);
        top += bandRows;
    }
}

} // namespace tavo::png
