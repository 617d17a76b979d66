#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "byte_source.h"
#include "error.h"
#include "error_messages.h"
#include "tiff/tiff_form.h"
#include "tiff/tiff_handle.h"
#include "tiff/tiff_reader.h"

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

// Stripped pages: one scanline at a time, in order, as the codecs decode them.
template <typename RowSink>
void ReadStrippedRows(TiffHandle& handle, const TiffPage& page, const PackedForm& form,
                      RowSink&& sink)
{
    TIFF* tiff = handle.Get();
    const std::uint64_t scanline = TIFFScanlineSize64(tiff);
    if (scanline < form.RowBytes(static_cast<std::uint64_t>(page.width)))
        handle.Fail();
    if (scanline > kMaxRowBand)
        TooBig(page);
    // Zeroed once: a decoder may report success on damaged codes without
    // writing every byte of the row, and what it leaves must be the same on
    // every pass, never what the memory held before.
    const ZeroedBytes row = Zeroed(static_cast<std::size_t>(scanline));
    for (std::int32_t y = 0; y < page.height; ++y) {
        if (TIFFReadScanline(tiff, row.get(), static_cast<std::uint32_t>(y), 0) < 0
            || handle.Failed())
            handle.Fail();
        sink(y, row.get());
    }
}

// Tiled pages: one band of tiles across the page at a time, its rows then
// handed out whole. A tile's row is a whole number of bytes, so the rows of the
// tiles side by side make the page's row.
template <typename RowSink>
void ReadTiledRows(TiffHandle& handle, const TiffPage& page, const PackedForm& form,
                   RowSink&& sink)
{
    TIFF* tiff = handle.Get();
    std::uint32_t tileWidth = 0;
    std::uint32_t tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    const std::uint64_t tileRow = TIFFTileRowSize64(tiff);
    const std::uint64_t tileBytes = TIFFTileSize64(tiff);
    if (tileWidth == 0 || tileHeight == 0 || tileRow == 0 || handle.Failed()
        || tileWidth % 8 != 0 || tileRow != form.RowBytes(tileWidth))
        handle.Fail();
    const std::uint64_t across = (static_cast<std::uint64_t>(page.width) + tileWidth - 1)
        / tileWidth;
    const std::uint64_t bandRow = across * tileRow; // < 2^32 * 2^17
    const auto height = static_cast<std::uint64_t>(page.height);
    const std::uint64_t bandRows = std::min<std::uint64_t>(tileHeight, height);
    if (tileBytes > kMaxRowBand || bandRow > kMaxRowBand / bandRows)
        TooBig(page);
    // The tile zeroed once, as the stripped rows are; the band is all copied
    // from tiles before it is used.
    const ZeroedBytes tile = Zeroed(static_cast<std::size_t>(tileBytes));
    const auto band = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(bandRow * bandRows));
    for (std::uint64_t top = 0; top < height; top += tileHeight) {
        const std::uint64_t rows = std::min<std::uint64_t>(tileHeight, height - top);
        for (std::uint64_t column = 0; column < across; ++column) {
            if (TIFFReadTile(tiff, tile.get(), static_cast<std::uint32_t>(column * tileWidth),
                             static_cast<std::uint32_t>(top), 0, 0) < 0
                || handle.Failed())
                handle.Fail();
            for (std::uint64_t r = 0; r < rows; ++r)
                std::memcpy(band.get() + r * bandRow + column * tileRow,
                            tile.get() + r * tileRow, static_cast<std::size_t>(tileRow));
        }
        for (std::uint64_t r = 0; r < rows; ++r)
            sink(static_cast<std::int32_t>(top + r), band.get() + r * bandRow);
    }
}

// The file opened at the page's directory, as if it were the first. A single
// uncompressed strip is split only when the file really holds more of it than
// libtiff may read at once.
std::unique_ptr<TiffHandle> OpenPage(const ByteSource& file, const TiffPage& page)
{
    auto handle = std::make_unique<TiffHandle>(file, TiffHandle::Strips::Whole,
                                               page.directoryOffset);
    TIFF* tiff = handle->Get();
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    if (TIFFIsTiled(tiff) || compression != COMPRESSION_NONE || TIFFNumberOfStrips(tiff) != 1)
        return handle;
    const std::uint64_t offset = TIFFGetStrileOffset(tiff, 0);
    const std::uint64_t held = offset < file.Size() ? file.Size() - offset : 0;
    if (std::min<std::uint64_t>(TIFFGetStrileByteCount(tiff, 0), held) <= kMaxLibraryBlock)
        return handle;
    handle.reset();
    return std::make_unique<TiffHandle>(file, TiffHandle::Strips::Split, page.directoryOffset);
}

// Opens the file at the page's directory and hands its rows to sink(y, bytes).
template <typename RowSink>
void ReadPageRows(const ByteSource& file, const TiffPage& page, RowSink&& sink)
{
    const std::unique_ptr<TiffHandle> opened = OpenPage(file, page);
    TiffHandle& handle = *opened;
    TIFF* tiff = handle.Get();
    const TiffPage found = ReadPageSize(tiff);
    if (found.width != page.width || found.height != page.height)
        handle.Fail(); // not the page the layout saw: the file changed
    const PackedForm form = ReadPageForm(tiff);
    if (page.width == 0 || page.height == 0)
        return;
    handle.ClearFailure();
    handle.SetStrict(true);
    if (TIFFIsTiled(tiff))
        ReadTiledRows(handle, page, form, [&](std::int32_t y, const std::uint8_t* row) {
            sink(form, y, row);
        });
    else
        ReadStrippedRows(handle, page, form, [&](std::int32_t y, const std::uint8_t* row) {
            sink(form, y, row);
        });
}

} // namespace

std::uint64_t CountBlackInPage(const ByteSource& file, const TiffPage& page,
                               const PassProgress& progress)
{
    const auto width = static_cast<std::uint32_t>(page.width);
    const auto height = static_cast<std::uint64_t>(page.height);
    const std::uint64_t rowsPerProgress = RowsPerProgress(width);
    std::uint64_t black = 0;
    ReadPageRows(file, page, [&](const PackedForm& form, std::int32_t y, const std::uint8_t* row) {
        black += form.CountBlack(row, width);
        if ((static_cast<std::uint64_t>(y) + 1) % rowsPerProgress == 0 && progress)
            progress(static_cast<std::uint64_t>(y) + 1, height);
    });
    if (progress && height > 0)
        progress(height, height);
    return black;
}

void DecodePageRows(const ByteSource& file, const TiffPage& page, const RowVisitor& visit)
{
    DecodePageRegion(file, page, RowWindow{0, 0, page.width, page.height},
                     AsColourRows(page.width, visit));
}

void DecodePageRegion(const ByteSource& file, const TiffPage& page, const RowWindow& window,
                      const PackedRowVisitor& visit)
{
    struct WindowDone {}; // the rows below the window are not decoded
    const std::int32_t bottom = window.top + window.height;
    try {
        ReadPageRows(file, page,
                     [&](const PackedForm& form, std::int32_t y, const std::uint8_t* row) {
                         if (y < window.top)
                             return;
                         visit(y, form, row);
                         if (y + 1 >= bottom)
                             throw WindowDone{};
                     });
    } catch (const WindowDone&) {
    }
}

} // namespace tavo::tiff
