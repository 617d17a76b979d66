#include "picture_overview.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "error.h"
#include "error_messages.h"
#include "load_stop.h"
#include "sheet_rows.h"
#include "shown_orientation.h"

namespace tavo::viewer {

namespace {

// The colour sums of one pixel of the image. Wide enough for any block: a
// block has fewer than 2^31 pixels, each adding at most 255 to a sum.
struct ColourSum {
    std::uint64_t red = 0;
    std::uint64_t green = 0;
    std::uint64_t blue = 0;
};

// Far beyond any overview (2^31 pixels over 2048): keeps a block row's sums
// of 8-bit channels within 32 bits.
constexpr int kMaxFactor = 1 << 24;

} // namespace

QImage BuildPictureOverview(const SheetPicture& picture, int factor, const std::stop_token& stop)
{
    factor = std::clamp(factor, 1, kMaxFactor);
    const int width = picture.Width();
    const int height = picture.Height();
    if (width <= 0 || height <= 0)
        return {};

    const int columns = (width + factor - 1) / factor;
    const int rows = (height + factor - 1) / factor;
    QImage image(columns, rows, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    std::vector<ColourSum> sums(static_cast<std::size_t>(columns));
    const std::uint64_t fullBlockRows = static_cast<std::uint64_t>(factor);
    const int lastColumnWidth = width - (columns - 1) * factor;

    const auto visit = [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        ThrowIfLoadStopped(stop);
        const std::uint32_t* pixel = colours.data();
        for (int column = 0; column < columns; ++column) {
            const int blockWidth = column + 1 < columns ? factor : lastColumnWidth;
            // Red and blue summed in the two 32-bit halves of one word: a
            // block row has at most 2^24 pixels, so neither half overflows.
            std::uint64_t redBlue = 0;
            std::uint64_t green = 0;
            for (int x = 0; x < blockWidth; ++x, ++pixel) {
                // No colour (bits above the 24 colour bits): blank paper.
                const std::uint32_t colour = (*pixel >> 24) != 0 ? 0xFFFFFFu : *pixel;
                redBlue += (colour & 0xFF) | std::uint64_t{colour & 0xFF0000} << 16;
                green += colour & 0xFF00;
            }
            ColourSum& sum = sums[static_cast<std::size_t>(column)];
            sum.red += redBlue >> 32;
            sum.green += green >> 8;
            sum.blue += redBlue & 0xFFFFFFFF;
        }
        const bool blockRowEnds = (y + 1) % factor == 0 || y + 1 == height;
        if (!blockRowEnds)
            return;
        const std::uint64_t blockRows =
            (y + 1) % factor == 0 ? fullBlockRows : static_cast<std::uint64_t>(height % factor);
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y / factor));
        for (int column = 0; column < columns; ++column) {
            ColourSum& sum = sums[static_cast<std::size_t>(column)];
            const std::uint64_t blockWidth =
                static_cast<std::uint64_t>(column + 1 < columns ? factor : lastColumnWidth);
            const std::uint64_t pixels = blockWidth * blockRows;
            const auto mean = [pixels](std::uint64_t total) {
                return static_cast<QRgb>((total + pixels / 2) / pixels);
            };
            line[column] = qRgb(int(mean(sum.red)), int(mean(sum.green)), int(mean(sum.blue)));
            sum = ColourSum{};
        }
    };
    VisitSheetRows(picture, visit);
    return image;
}

PicturePreviewData LoadPicturePreview(const std::string& path, int longSide,
                                      const std::stop_token& stop)
{
    PicturePreviewData preview;
    if (path.empty())
        return preview;
    try {
        SheetPicture sheet;
        LoadSheet(sheet, path);
        HandStopToDecoders(sheet, stop);
        const QSize size(sheet.Width(), sheet.Height());
        try {
            preview.picture = BuildPictureOverview(
                sheet, OverviewFactor(size.width(), size.height(), longSide), stop);
        } catch (const Error& error) {
            // Only a picture without a bitmap (an icon, a metafile) is drawn
            // by Qt; damaged pixels stay unshown, as the count rejects them.
            if (std::string(error.what()) != messages::kNotABitmap)
                throw;
            QImageReader reader(QFile::decodeName(QByteArray::fromStdString(path)));
            reader.setAutoTransform(false);
            preview.picture = reader.read();
        }
        // Upright, as a JPEG's EXIF orientation asks.
        const ShownOrientation orientation(SheetOrientation(sheet), size);
        preview.picture = orientation.Turned(preview.picture);
        if (!preview.picture.isNull())
            preview.sheetSize = orientation.ShownSize();
    } catch (const std::exception&) {
        // Does not load as a picture: nothing to show.
    }
    return preview;
}

} // namespace tavo::viewer
