#include "measure/sheet.h"

#include <algorithm>
#include <optional>
#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/io/byte_source.h"
#include "measure/loaded_picture.h"
#include "measure/pixels/pass_steps.h"
#include "measure/sheet_kind.h"

namespace tavo {

namespace {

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
    const SheetFormat& format = *FormatOf(kind);
    if (page != 1 && !format.documents)
        throw Error(messages::MissingPage(page));
    std::optional<LoadedPicture> loaded = format.reader().Open(std::move(file), page);
    if (!loaded)
        throw Error(messages::MissingPage(page));
    return std::make_shared<LoadedPicture>(std::move(*loaded));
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
    if (!loaded->page)
        throw Error(messages::kNotABitmap); // at the first pixel, before any step

    PassSteps steps(loaded->width, loaded->page->MostSteps(), afterEachColumn);
    const std::uint64_t black = loaded->page->CountBlack(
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
