#include "measure/sheet.h"

#include <algorithm>
#include <string>

#include "measure/decoded_sheet.h"
#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/bmp/bmp_count.h"
#include "measure/formats/png/png_reader.h"
#include "measure/formats/sized/picture_sizes.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "measure/loaded_picture.h"
#include "measure/pixels/pass_steps.h"
#include "measure/sheet_kind.h"

namespace tavo {

namespace {

std::shared_ptr<LoadedPicture> LoadBitmap(std::unique_ptr<const ByteSource> file)
{
    auto loaded = std::make_shared<LoadedPicture>();
    loaded->kind = LoadedPicture::Kind::Bitmap;
    if (file->Size() == 0)
        return loaded; // an empty file is an empty picture, 0 x 0
    loaded->layout = bmp::ReadBmpLayout(*file);
    loaded->width = loaded->layout.width;
    loaded->height = loaded->layout.height;
    loaded->file = std::move(file);
    return loaded;
}

// A TIFF page: its directory is found from the file's chain as the file is now
// (read once for all its pages while it stays the same), so a file changed
// since its pages were listed loads what it now holds, or fails.
std::shared_ptr<LoadedPicture> LoadTiffPage(std::unique_ptr<const ByteSource> file, std::int32_t page)
{
    const tiff::TiffLayout layout = tiff::KeptTiffLayout(*file);
    if (page < 1 || static_cast<std::size_t>(page) > layout.pages.size())
        throw Error(messages::MissingPage(page));
    auto loaded = std::make_shared<LoadedPicture>();
    loaded->kind = LoadedPicture::Kind::Tiff;
    loaded->tiffPage = layout.pages[static_cast<std::size_t>(page - 1)];
    loaded->width = loaded->tiffPage.width;
    loaded->height = loaded->tiffPage.height;
    loaded->file = std::move(file);
    return loaded;
}

std::shared_ptr<LoadedPicture> LoadPng(std::unique_ptr<const ByteSource> file)
{
    auto loaded = std::make_shared<LoadedPicture>();
    loaded->kind = LoadedPicture::Kind::Png;
    loaded->png = png::ReadPngLayout(*file);
    loaded->width = loaded->png.width;
    loaded->height = loaded->png.height;
    loaded->file = std::move(file);
    return loaded;
}

std::shared_ptr<LoadedPicture> LoadJpeg(std::unique_ptr<const ByteSource> file)
{
    auto loaded = std::make_shared<LoadedPicture>();
    loaded->kind = LoadedPicture::Kind::Jpeg;
    loaded->jpeg = jpeg::ReadJpegLayout(*file);
    loaded->width = loaded->jpeg.width;
    loaded->height = loaded->jpeg.height;
    loaded->file = std::move(file);
    return loaded;
}

// A PDF page: its document's layout read once for all its pages while the
// file stays the same, as a TIFF's. A page that cannot be measured fails with
// its refusal, which names it in a document of several pages.
std::shared_ptr<LoadedPicture> LoadPdfPage(std::unique_ptr<const ByteSource> file, std::int32_t page)
{
    const pdf::PdfLayout layout = pdf::KeptPdfLayout(*file);
    if (page < 1 || static_cast<std::size_t>(page) > layout.pages.size())
        throw Error(messages::MissingPage(page));
    const pdf::PdfPage& found = layout.pages[static_cast<std::size_t>(page - 1)];
    if (found.refusal)
        throw *found.refusal;
    auto loaded = std::make_shared<LoadedPicture>();
    loaded->kind = LoadedPicture::Kind::Pdf;
    loaded->pdfPage = found;
    loaded->width = found.width;
    loaded->height = found.height;
    loaded->file = std::move(file);
    return loaded;
}

std::shared_ptr<LoadedPicture> WithSize(LoadedPicture::Kind kind, PictureSize size)
{
    auto loaded = std::make_shared<LoadedPicture>();
    loaded->kind = kind;
    loaded->width = size.width;
    loaded->height = size.height;
    return loaded;
}

// The reader for a file name's extension, matched without regard to case;
// any other extension fails before the file is opened.
SheetKind ReaderFor(const std::string& name)
{
    const SheetKind kind = KindOfPath(name);
    if (kind == SheetKind::Unknown)
        throw Error(messages::UnknownExtension(ExtensionOf(name)));
    return kind;
}

// A file of a measured kind whose first bytes are those of another fails
// with a message that says so, rather than with the damage its name's reader
// would find. The extension still chooses the reader.
void CheckContentMatches(SheetKind kind, const ByteSource& file)
{
    const SheetFormat* format = FormatOf(kind);
    if (format == nullptr || format->signatures.empty())
        return;
    std::string first(std::size_t(std::min<std::uint64_t>(file.Size(), kContentSignatureBytes)),
                      '\0');
    file.ReadExactlyAt(0, reinterpret_cast<std::uint8_t*>(first.data()), first.size());
    const SheetKind holds = KindOfContent(first);
    if (holds != SheetKind::Unknown && holds != kind)
        throw Error(messages::HoldsOtherPicture(FormatOf(holds)->name, format->name));
}

// The whole load of page `page` (1 for every file but a document); the
// caller's picture is replaced only once this returns.
std::shared_ptr<LoadedPicture> Read(SheetKind kind, std::int32_t page,
                                    std::unique_ptr<const ByteSource> file)
{
    CheckContentMatches(kind, *file);
    if (page != 1 && !FormatOf(kind)->documents)
        throw Error(messages::MissingPage(page));
    switch (kind) {
    case SheetKind::Bitmap:
        return LoadBitmap(std::move(file));
    case SheetKind::Tiff:
        return LoadTiffPage(std::move(file), page);
    case SheetKind::Png:
        return LoadPng(std::move(file));
    case SheetKind::Jpeg:
        return LoadJpeg(std::move(file));
    case SheetKind::Pdf:
        return LoadPdfPage(std::move(file), page);
    case SheetKind::Icon:
        return WithSize(LoadedPicture::Kind::Icon, ReadIconSize(*file));
    case SheetKind::Metafile:
        return WithSize(LoadedPicture::Kind::Metafile, ReadMetafileSize(*file));
    default:
        return WithSize(LoadedPicture::Kind::Metafile, ReadEnhancedMetafileSize(*file));
    }
}

// The most column steps a bitmap's data pays for: all of them for plain rows,
// one per byte of codes for run-length data.
std::uint64_t MostSteps(const bmp::BmpLayout& layout)
{
    if (layout.encoding == bmp::Encoding::Plain)
        return static_cast<std::uint64_t>(layout.width);
    return layout.dataEnd - layout.dataOffset;
}

// A sheet of decoded rows (a TIFF or PDF page, a PNG, a JPEG): the readers
// tell rows done, weighed here by the width. A column is paid for by a stored
// bit at least: compressed data may code a row of 2^25 blank columns in a few
// bytes, which pay for that many steps only.
std::int32_t CountDecodedRows(const LoadedPicture& loaded, const std::function<void()>& step)
{
    PassSteps steps(loaded.width, 8 * loaded.file->Size(), step);
    const auto width = static_cast<std::uint64_t>(loaded.width);
    const auto progress = [&steps, width](std::uint64_t done, std::uint64_t total) {
        steps.Progress(done * width, total * width);
    };
    const std::uint64_t black = CountDecodedSheet(loaded, progress);
    steps.Finish();
    return static_cast<std::int32_t>(black); // <= width * height, which fits
}

} // namespace

std::int32_t SheetPicture::Width() const
{
    return loaded_ ? loaded_->width : 0;
}

std::int32_t SheetPicture::Height() const
{
    return loaded_ ? loaded_->height : 0;
}

void LoadSheet(SheetPicture& picture, const std::string& path)
{
    LoadSheet(picture, SheetRef{path});
}

void LoadSheet(SheetPicture& picture, const SheetRef& sheet)
{
    // 1. The reader follows the extension, before the file is even opened.
    const SheetKind kind = ReaderFor(sheet.path);
    // 2. Open and read; only a complete load replaces the picture.
    picture.loaded_ = Read(kind, sheet.page, FileSource::Open(sheet.path));
}

void LoadSheet(SheetPicture& picture, std::unique_ptr<const ByteSource> source,
               const std::string& name)
{
    picture.loaded_ = Read(ReaderFor(name), 1, std::move(source));
}

void LoadSheetFromMemory(SheetPicture& picture, std::string bytes, const std::string& name)
{
    LoadSheet(picture, std::make_unique<MemorySource>(std::move(bytes)), name);
}

std::int32_t CountWrittenPixels(const SheetPicture& picture,
                                const std::function<void()>& afterEachColumn)
{
    // Our own reference keeps the picture alive and unchanged even if a step
    // loads another sheet into the same SheetPicture.
    const std::shared_ptr<const LoadedPicture> loaded = picture.loaded_;
    if (!loaded || loaded->width == 0)
        return 0; // no column, no pixel, no step
    if (loaded->height == 0) {
        PassSteps(loaded->width, 0, afterEachColumn).Finish(); // columns without pixels
        return 0;
    }
    if (HasDecodedRows(*loaded))
        return CountDecodedRows(*loaded, afterEachColumn);
    if (loaded->kind != LoadedPicture::Kind::Bitmap)
        throw Error(messages::kNotABitmap); // at the first pixel, before any step

    PassSteps steps(loaded->width, MostSteps(loaded->layout), afterEachColumn);
    const std::uint64_t black = bmp::CountBlackInBitmap(
        *loaded->file, loaded->layout,
        [&steps](std::uint64_t done, std::uint64_t total) { steps.Progress(done, total); });
    steps.Finish();
    return static_cast<std::int32_t>(black); // <= width * height, which fits
}

SheetFigures FormSheetFigures(std::int32_t blackPixels, std::int32_t width, std::int32_t height)
{
    // The constants are single-precision values, widened exactly.
    constexpr float kHalf = 0.5f;
    constexpr float kThousand = 1000.0f;

    SheetFigures figures;
    figures.BlackPixels = blackPixels;
    // A 32-bit signed product: it wraps as the 32-bit multiply does.
    figures.TotalPixels = static_cast<std::int32_t>(static_cast<std::uint32_t>(width)
                                                    * static_cast<std::uint32_t>(height));
    if (figures.TotalPixels == 0) {
        throw Error(blackPixels == 0 ? messages::kInvalidFloatingPointOperation
                                     : messages::kFloatingPointDivisionByZero);
    }
    figures.Ratio = static_cast<Extended>(figures.BlackPixels) / static_cast<Extended>(figures.TotalPixels);
    figures.Density = figures.Ratio / static_cast<Extended>(kHalf);
    figures.MilliDensity = figures.Density * static_cast<Extended>(kThousand);
    return figures;
}

} // namespace tavo
