#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/tiff/tiff_form.h"
#include "measure/formats/tiff/tiff_handle.h"
#include "measure/formats/tiff/tiff_planes.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "measure/io/decode_budget.h"

namespace tavo::tiff {

namespace {

struct FreeBytes {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
};
using ZeroedBytes = std::unique_ptr<std::uint8_t[], FreeBytes>;

// size bytes of 0. Taken from calloc, which knows the fresh pages it maps for
// a large block are zero already: a large buffer costs only the pages the
// decoder really fills.
ZeroedBytes Zeroed(std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
    if (bytes == nullptr)
        throw std::bad_alloc();
    return ZeroedBytes(bytes);
}

[[noreturn]] void TooBig(const TiffPage& page)
{
    throw Error(messages::BitmapTooBig(page.width, page.height));
}

// The page open for its rows: one handle, or with separate colour planes read
// strip by strip one handle per plane, each decoding its plane in order.
struct OpenedPage {
    std::vector<std::unique_ptr<TiffHandle>> handles;
    PageForm form;

    TiffHandle& First() { return *handles.front(); }
    void FailIfAnyFailed()
    {
        for (const auto& handle : handles)
            if (handle->Failed())
                handle->Fail();
    }
};

// The samples of one plane in a row (or the whole pixel, contiguous).
std::uint64_t PlaneRowBytes(const OpenedPage& page, std::uint64_t width, int bits)
{
    if (page.form.planes.empty())
        return page.form.form.RowBytes(width);
    return (width * static_cast<std::uint64_t>(bits) + 7) / 8;
}

// Stripped pages: one scanline at a time, in order, as the codecs decode them.
template <typename RowSink>
void ReadStrippedRows(OpenedPage& opened, const TiffPage& page, int bits, DecodeBudget& budget,
                      RowSink&& sink)
{
    const auto width = static_cast<std::uint64_t>(page.width);
    const std::uint64_t planeRow = PlaneRowBytes(opened, width, bits);
    const std::size_t planes = opened.handles.size();
    std::uint64_t scanline = 0;
    for (const auto& handle : opened.handles) {
        scanline = TIFFScanlineSize64(handle->Get());
        if (scanline < planeRow)
            handle->Fail();
    }
    if (scanline * planes > kMaxRowBand)
        TooBig(page);
    // Zeroed once: a decoder may report success on damaged codes without
    // writing every byte of the row, and what it leaves must be the same on
    // every pass, never what the memory held before.
    std::vector<ZeroedBytes> rows;
    std::vector<const std::uint8_t*> planeRows;
    for (std::size_t p = 0; p < planes; ++p) {
        rows.push_back(Zeroed(static_cast<std::size_t>(scanline)));
        planeRows.push_back(rows.back().get());
    }
    const ZeroedBytes joined =
        Zeroed(planes > 1 ? static_cast<std::size_t>(opened.form.form.RowBytes(width)) : 0);
    for (std::int32_t y = 0; y < page.height; ++y) {
        budget.Spend(1, scanline * planes);
        for (std::size_t p = 0; p < planes; ++p) {
            TiffHandle& handle = *opened.handles[p];
            const std::uint16_t sample = opened.form.planes.empty() ? 0 : opened.form.planes[p];
            if (TIFFReadScanline(handle.Get(), rows[p].get(), static_cast<std::uint32_t>(y),
                                 sample) < 0
                || handle.Failed())
                handle.Fail();
        }
        if (planes > 1) {
            JoinPlanes(planeRows, bits, static_cast<std::uint32_t>(width), joined.get());
            sink(y, joined.get());
        } else {
            sink(y, rows[0].get());
        }
    }
}

// Tiled pages: one band of tiles across the page at a time, its rows then
// handed out whole. A tile's row is a whole number of bytes, so the rows of the
// tiles side by side make the page's row (of each plane, when separate).
template <typename RowSink>
void ReadTiledRows(OpenedPage& opened, const TiffPage& page, int bits, DecodeBudget& budget,
                   RowSink&& sink)
{
    TiffHandle& handle = opened.First();
    TIFF* tiff = handle.Get();
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const std::uint64_t tileRow = TIFFTileRowSize64(tiff);
    const std::uint64_t tileBytes = TIFFTileSize64(tiff);
    if (tileWidth == 0 || tileHeight == 0 || tileRow == 0 || handle.Failed()
        || tileWidth % 8 != 0 || tileRow != PlaneRowBytes(opened, tileWidth, bits))
        handle.Fail();
    const std::vector<std::uint16_t> samples =
        opened.form.planes.empty() ? std::vector<std::uint16_t>{0} : opened.form.planes;
    const std::size_t planes = samples.size();
    const std::uint64_t across = (static_cast<std::uint64_t>(page.width) + tileWidth - 1)
        / tileWidth;
    const std::uint64_t bandRow = across * tileRow; // < 2^32 * 2^17
    const auto height = static_cast<std::uint64_t>(page.height);
    const std::uint64_t bandRows = std::min<std::uint64_t>(tileHeight, height);
    if (tileBytes > kMaxRowBand || bandRow * planes > kMaxRowBand / bandRows)
        throw Error(messages::TileTooBig(tileWidth, tileHeight));
    // The tile zeroed once, as the stripped rows are; the bands are all copied
    // from tiles before they are used.
    const ZeroedBytes tile = Zeroed(static_cast<std::size_t>(tileBytes));
    const auto band = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(bandRow * bandRows * planes));
    const ZeroedBytes joined = Zeroed(
        planes > 1 ? static_cast<std::size_t>(opened.form.form.RowBytes(across * tileWidth)) : 0);
    std::vector<const std::uint8_t*> planeRows(planes);
    for (std::uint64_t top = 0; top < height; top += tileHeight) {
        const std::uint64_t rows = std::min<std::uint64_t>(tileHeight, height - top);
        budget.Spend(tileHeight, across * tileRow * planes);
        for (std::size_t p = 0; p < planes; ++p) {
            std::uint8_t* planeBand = band.get() + p * bandRow * bandRows;
            for (std::uint64_t column = 0; column < across; ++column) {
                if (TIFFReadTile(tiff, tile.get(), static_cast<std::uint32_t>(column * tileWidth),
                                 static_cast<std::uint32_t>(top), 0, samples[p]) < 0
                    || handle.Failed())
                    handle.Fail();
                for (std::uint64_t r = 0; r < rows; ++r)
                    std::memcpy(planeBand + r * bandRow + column * tileRow,
                                tile.get() + r * tileRow, static_cast<std::size_t>(tileRow));
            }
        }
        for (std::uint64_t r = 0; r < rows; ++r) {
            const std::uint8_t* row = band.get() + r * bandRow;
            if (planes > 1) {
                for (std::size_t p = 0; p < planes; ++p)
                    planeRows[p] = band.get() + p * bandRow * bandRows + r * bandRow;
                JoinPlanes(planeRows, bits, static_cast<std::uint32_t>(page.width), joined.get());
                row = joined.get();
            }
            sink(static_cast<std::int32_t>(top + r), row);
        }
    }
}

// The file opened at the page's directory, as if it were the first. A single
// uncompressed strip is split only when the file really holds more of it than
// libtiff may read at once.
std::unique_ptr<TiffHandle> OpenHandle(const ByteSource& file, const TiffPage& page)
{
    auto handle = std::make_unique<TiffHandle>(file, TiffHandle::Strips::Whole,
                                               page.directoryOffset);
    TIFF* tiff = handle->Get();
    std::uint16_t compression = COMPRESSION_NONE;
    std::uint16_t planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    if (TIFFIsTiled(tiff) || compression != COMPRESSION_NONE || TIFFNumberOfStrips(tiff) != 1
        || planar != PLANARCONFIG_CONTIG)
        return handle;
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, 0);
    const std::uint64_t held = offset < file.Size() ? file.Size() - offset : 0;
    if (std::min<std::uint64_t>(TIFFGetStrileByteCount(tiff, 0), held) <= kMaxLibraryBlock)
        return handle;
    handle.reset();
    return std::make_unique<TiffHandle>(file, TiffHandle::Strips::Split, page.directoryOffset);
}

// The page's directory read again, checked to be the page the layout saw
// (else the file changed), and its form; null when there is nothing to read.
std::unique_ptr<TiffHandle> OpenChecked(const ByteSource& file, const TiffPage& page,
                                        PageForm& form)
{
    auto handle = OpenHandle(file, page);
    TIFF* tiff = handle->Get();
    const TiffPage found = ReadPageSize(tiff);
    if (found.width != page.width || found.height != page.height || handle->Failed())
        handle->Fail(); // not the page the layout saw: the file changed
    form = ReadPageForm(tiff);
    return handle;
}

// Opens the file at the page's directory and hands its rows to sink(y, bytes).
template <typename RowSink>
void ReadPageRows(const ByteSource& file, const TiffPage& page, RowSink&& sink)
{
    OpenedPage opened;
    opened.handles.push_back(OpenChecked(file, page, opened.form));
    if (page.width == 0 || page.height == 0)
        return;
    TIFF* tiff = opened.First().Get();
    std::uint16_t bits = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    const bool tiled = TIFFIsTiled(tiff);
    // Strips of separate planes: a handle of its own for every plane after
    // the first, so that each decodes its strips in order.
    for (std::size_t p = 1; !tiled && p < opened.form.planes.size(); ++p) {
        PageForm again;
        opened.handles.push_back(OpenChecked(file, page, again));
    }
    DecodeBudget budget(page.workAllowed);
    const PackedForm& form = opened.form.form;
    const auto handOn = [&](std::int32_t y, const std::uint8_t* row) { sink(form, y, row); };
    if (tiled)
        ReadTiledRows(opened, page, bits, budget, handOn);
    else
        ReadStrippedRows(opened, page, bits, budget, handOn);
}

} // namespace

std::uint64_t PageWork(TIFF* tiff, const TiffPage& page, const PageForm& form)
{
    // As the rows above spend it: a band of tiles at a time, or a row of
    // every plane at a time.
    const std::uint64_t planes = form.planes.empty() ? 1 : form.planes.size();
    const auto height = static_cast<std::uint64_t>(page.height);
    if (!TIFFIsTiled(tiff))
        return RowsWork(height, TIFFScanlineSize64(tiff) * planes);
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    if (tileWidth == 0 || tileHeight == 0)
        return 0; // fails when its rows are read
    const std::uint64_t across = (static_cast<std::uint64_t>(page.width) + tileWidth - 1)
        / tileWidth;
    const std::uint64_t bands = (height + tileHeight - 1) / tileHeight;
    return RowsWork(bands * tileHeight, across * TIFFTileRowSize64(tiff) * planes);
}

namespace {

template <typename Tap>
std::uint64_t CountRows(const ByteSource& file, const TiffPage& page, const PassProgress& progress,
                        Tap&& tap)
{
    const auto width = static_cast<std::uint32_t>(page.width);
    const auto height = static_cast<std::uint64_t>(page.height);
    const std::uint64_t rowsPerProgress = RowsPerProgress(width);
    std::uint64_t black = 0;
    ReadPageRows(file, page, [&](const PackedForm& form, std::int32_t y, const std::uint8_t* row) {
        black += form.CountBlack(row, width);
        tap(form, row);
        if ((static_cast<std::uint64_t>(y) + 1) % rowsPerProgress == 0 && progress)
            progress(static_cast<std::uint64_t>(y) + 1, height);
    });
    if (progress && height > 0)
        progress(height, height);
    return black;
}

} // namespace

std::uint64_t CountBlackInPage(const ByteSource& file, const TiffPage& page,
                               const PassProgress& progress)
{
    return CountRows(file, page, progress, [](const PackedForm&, const std::uint8_t*) {});
}

std::uint64_t CountBlackInPage(const ByteSource& file, const TiffPage& page,
                               const PassProgress& progress, const CountedRowTap& tap)
{
    return CountRows(file, page, progress, [&tap](const PackedForm& form, const std::uint8_t* row) {
        tap(form, row, 0, 1);
    });
}

void DecodePageRows(const ByteSource& file, const TiffPage& page, const RowVisitor& visit)
{
    DecodePageRegion(file, page, Region{0, 0, page.width, page.height},
                     AsColourRows(page.width, visit));
}

void DecodePageRegion(const ByteSource& file, const TiffPage& page, const Region& window,
                      const PackedRowVisitor& visit, std::stop_token stop)
{
    struct WindowDone {}; // the rows below the window are not decoded
    if (stop.stop_requested())
        return;
    const std::int32_t bottom = window.top + window.height;
    try {
        ReadPageRows(file, page,
                     [&](const PackedForm& form, std::int32_t y, const std::uint8_t* row) {
                         if (stop.stop_requested())
                             throw WindowDone{};
                         if (y < window.top)
                             return;
                         visit(y, form, row, 0);
                         if (y + 1 >= bottom)
                             throw WindowDone{};
                     });
    } catch (const WindowDone&) {
    }
}

} // namespace tavo::tiff
