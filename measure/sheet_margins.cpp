#include "measure/sheet_margins.h"

#include <cmath>
#include <tiffio.h>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/tiff/tiff_handle.h"
#include "measure/loaded_picture.h"

namespace tavo {

namespace {

constexpr std::int64_t kMostMillimetres = 10000; // ten metres: far past any sheet

// A decimal number of digits with at most three after a point, in thousandths.
std::optional<std::int64_t> ThousandthsOf(const std::string& text)
{
    std::int64_t whole = 0;
    std::int64_t fraction = 0;
    int fractionDigits = -1; // none seen: no point yet
    int wholeDigits = 0;
    for (const char c : text) {
        if (c == '.') {
            if (fractionDigits >= 0)
                return std::nullopt;
            fractionDigits = 0;
        } else if (c >= '0' && c <= '9') {
            if (fractionDigits < 0) {
                if (++wholeDigits > 6)
                    return std::nullopt;
                whole = whole * 10 + (c - '0');
            } else {
                if (++fractionDigits > 3)
                    return std::nullopt;
                fraction = fraction * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (wholeDigits == 0 || fractionDigits == 0)
        return std::nullopt; // "", ".5", "5."
    for (int d = std::max(fractionDigits, 0); d < 3; ++d)
        fraction *= 10;
    return whole * 1000 + fraction;
}

std::string DecimalOf(std::int64_t thousandths)
{
    std::string text = std::to_string(thousandths / 1000);
    std::int64_t fraction = thousandths % 1000;
    if (fraction != 0) {
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16
        | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

std::int32_t LittleEndian32(const std::uint8_t* bytes)
{
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
                                     | std::uint32_t(bytes[2]) << 16
                                     | std::uint32_t(bytes[3]) << 24);
}

// A bitmap's pixels per metre, from an information header of 40 bytes or more
// (the old 12-byte core header has none).
std::optional<SheetResolution> BitmapResolution(const ByteSource& file)
{
    std::uint8_t header[46];
    if (file.Size() < sizeof header)
        return std::nullopt;
    file.ReadExactlyAt(0, header, sizeof header);
    if (static_cast<std::uint32_t>(LittleEndian32(header + 14)) < 40)
        return std::nullopt;
    const std::int32_t across = LittleEndian32(header + 38);
    const std::int32_t down = LittleEndian32(header + 42);
    if (across <= 0 || down <= 0)
        return std::nullopt;
    return SheetResolution{static_cast<long double>(across), static_cast<long double>(down), 1000000};
}

// A PNG's pHYs in pixels per metre, from the chunks before its image data.
std::optional<SheetResolution> PngResolution(const ByteSource& file)
{
    std::uint64_t at = 8; // past the signature
    std::uint8_t chunk[9];
    while (at + 12 <= file.Size()) {
        file.ReadExactlyAt(at, chunk, 8);
        const std::uint32_t length = BigEndian32(chunk);
        const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "pHYs") {
            if (length != 9 || at + 8 + 9 > file.Size())
                return std::nullopt;
            file.ReadExactlyAt(at + 8, chunk, 9);
            const std::uint32_t across = BigEndian32(chunk);
            const std::uint32_t down = BigEndian32(chunk + 4);
            if (chunk[8] != 1 || across == 0 || down == 0)
                return std::nullopt; // an aspect ratio only
            return SheetResolution{static_cast<long double>(across), static_cast<long double>(down), 1000000};
        }
        at += 12 + std::uint64_t(length);
    }
    return std::nullopt;
}

// A TIFF page's resolution and its unit (an inch unless it says otherwise).
std::optional<SheetResolution> TiffResolution(const LoadedPicture& loaded)
{
    tiff::TiffHandle handle(*loaded.file, tiff::TiffHandle::Strips::Whole,
                            loaded.tiffPage.directoryOffset);
    float across = 0;
    float down = 0;
    std::uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(handle.Get(), TIFFTAG_XRESOLUTION, &across) != 1
        || TIFFGetField(handle.Get(), TIFFTAG_YRESOLUTION, &down) != 1)
        return std::nullopt;
    TIFFGetFieldDefaulted(handle.Get(), TIFFTAG_RESOLUTIONUNIT, &unit);
    if (!(std::isfinite(across) && std::isfinite(down) && across > 0 && down > 0))
        return std::nullopt;
    if (unit == RESUNIT_INCH)
        return SheetResolution{across, down, 25400};
    if (unit == RESUNIT_CENTIMETER)
        return SheetResolution{across, down, 10000};
    return std::nullopt; // RESUNIT_NONE: an aspect ratio only
}

// A JPEG's density (the JFIF header's, else the EXIF block's), when it names
// its unit.
std::optional<SheetResolution> JpegResolution(const jpeg::PixelDensity& density)
{
    if (density.x <= 0 || density.y <= 0)
        return std::nullopt;
    switch (density.unit) {
    case jpeg::PixelDensity::Unit::PerInch:
        return SheetResolution{density.x, density.y, 25400};
    case jpeg::PixelDensity::Unit::PerCentimetre:
        return SheetResolution{density.x, density.y, 10000};
    default:
        return std::nullopt;
    }
}

// A PDF page's image: its pixels over the size it is drawn at on the page.
std::optional<SheetResolution> PdfResolution(const pdf::PdfPage& page)
{
    if (!(page.pixelsPerInchAcross > 0) || !(page.pixelsPerInchDown > 0))
        return std::nullopt;
    return SheetResolution{page.pixelsPerInchAcross, page.pixelsPerInchDown, 25400};
}

// A margin rounded half up to whole pixels, at most `size`.
std::int64_t MarginPixels(long double pixels, std::int32_t size)
{
    const long double rounded = std::floor(pixels + 0.5L);
    return rounded >= size ? size : static_cast<std::int64_t>(rounded);
}

} // namespace

std::optional<SheetMargins> SheetMarginsNamed(const std::string& text)
{
    SheetMargins margins;
    std::string numbers;
    if (text.size() > 2 && text.ends_with("mm")) {
        margins.unit = SheetMargins::Unit::Millimetre;
        numbers = text.substr(0, text.size() - 2);
    } else if (text.size() > 1 && text.ends_with("%")) {
        margins.unit = SheetMargins::Unit::Percent;
        numbers = text.substr(0, text.size() - 1);
    } else {
        return std::nullopt;
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t comma = numbers.find(',', start);
        if ((i < 3) == (comma == std::string::npos))
            return std::nullopt;
        const std::optional<std::int64_t> value =
            ThousandthsOf(numbers.substr(start, i < 3 ? comma - start : std::string::npos));
        if (!value)
            return std::nullopt;
        margins.thousandths[i] = *value;
        start = comma + 1;
    }
    const auto& m = margins.thousandths;
    if (margins.unit == SheetMargins::Unit::Millimetre) {
        for (const std::int64_t value : m) {
            if (value > kMostMillimetres * 1000)
                return std::nullopt;
        }
    } else if (m[0] + m[2] >= 100000 || m[1] + m[3] >= 100000) {
        return std::nullopt;
    }
    return margins;
}

std::string SheetMarginsWord(const SheetMargins& margins)
{
    if (margins.IsNone())
        return "";
    std::string word;
    for (std::size_t i = 0; i < 4; ++i)
        word += (i ? "," : "") + DecimalOf(margins.thousandths[i]);
    return word + (margins.unit == SheetMargins::Unit::Millimetre ? "mm" : "%");
}

std::string SheetMarginsText(const SheetMargins& margins)
{
    if (margins.IsNone())
        return "";
    const auto& m = margins.thousandths;
    return "alto " + DecimalOf(m[0]) + ", destra " + DecimalOf(m[1]) + ", basso "
        + DecimalOf(m[2]) + ", sinistra " + DecimalOf(m[3])
        + (margins.unit == SheetMargins::Unit::Millimetre ? " mm" : " %");
}

std::optional<SheetResolution> ReadSheetResolution(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || !loaded->file)
        return std::nullopt;
    switch (loaded->kind) {
    case LoadedPicture::Kind::Bitmap:
        return BitmapResolution(*loaded->file);
    case LoadedPicture::Kind::Png:
        return PngResolution(*loaded->file);
    case LoadedPicture::Kind::Tiff:
        return TiffResolution(*loaded);
    case LoadedPicture::Kind::Jpeg:
        return JpegResolution(loaded->jpeg.density);
    case LoadedPicture::Kind::Pdf:
        return PdfResolution(loaded->pdfPage);
    default:
        return std::nullopt;
    }
}

SheetRegion MarginRegion(std::int32_t width, std::int32_t height,
                         const std::optional<SheetResolution>& resolution,
                         const SheetMargins& margins)
{
    const SheetRegion whole{0, 0, width, height};
    if (margins.IsNone() || width == 0 || height == 0)
        return whole;
    const auto& m = margins.thousandths;
    std::int64_t top = 0, right = 0, bottom = 0, left = 0;
    if (margins.unit == SheetMargins::Unit::Millimetre) {
        if (!resolution)
            throw Error(messages::kNoResolutionForMargins);
        // Thousandths of a millimetre are micrometres: value * resolution / unit,
        // whose product is exact for any resolution a file stores.
        const auto unit = static_cast<long double>(resolution->unitMicrometres);
        top = MarginPixels(m[0] * resolution->down / unit, height);
        right = MarginPixels(m[1] * resolution->across / unit, width);
        bottom = MarginPixels(m[2] * resolution->down / unit, height);
        left = MarginPixels(m[3] * resolution->across / unit, width);
    } else {
        // Exact in whole numbers: (value * size / 100) rounded half up.
        const auto percent = [](std::int64_t value, std::int32_t size) {
            return (2 * value * size + 100000) / 200000;
        };
        top = percent(m[0], height);
        right = percent(m[1], width);
        bottom = percent(m[2], height);
        left = percent(m[3], width);
    }
    if (left + right >= width || top + bottom >= height)
        throw Error(messages::MarginsLeaveNothing(width, height));
    return SheetRegion{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(width - left - right),
                       static_cast<std::int32_t>(height - top - bottom)};
}

SheetRegion MarginRegion(const SheetPicture& picture, const SheetMargins& margins)
{
    if (margins.IsNone())
        return SheetRegion{0, 0, picture.Width(), picture.Height()};
    std::optional<SheetResolution> resolution;
    if (margins.unit == SheetMargins::Unit::Millimetre && picture.Width() > 0
        && picture.Height() > 0)
        resolution = ReadSheetResolution(picture);
    return MarginRegion(picture.Width(), picture.Height(), resolution, margins);
}

std::optional<SheetMargins> MarginsOfRegion(std::int32_t width, std::int32_t height,
                                            const std::optional<SheetResolution>& resolution,
                                            const SheetRegion& region, SheetMargins::Unit unit,
                                            const SheetMargins& kept)
{
    if (region.left == 0 && region.top == 0 && region.width == width && region.height == height)
        return SheetMargins{};
    if (unit == SheetMargins::Unit::None || width <= 0 || height <= 0 || region.width <= 0
        || region.height <= 0 || region.left < 0 || region.top < 0
        || region.left + region.width > width || region.top + region.height > height)
        return std::nullopt;
    const std::int64_t pixels[4] = {region.top, width - region.left - region.width,
                                    height - region.top - region.height, region.left};
    const bool down[4] = {true, false, true, false};
    std::optional<SheetRegion> keptRegion;
    if (kept.unit == unit) {
        try {
            keptRegion = MarginRegion(width, height, resolution, kept);
        } catch (const Error&) {
        }
    }
    SheetMargins margins;
    margins.unit = unit;
    for (std::size_t side = 0; side < 4; ++side) {
        if (keptRegion) {
            const SheetRegion& k = *keptRegion;
            const std::int64_t keptPixels[4] = {k.top, width - k.left - k.width,
                                                height - k.top - k.height, k.left};
            if (keptPixels[side] == pixels[side]) {
                margins.thousandths[side] = kept.thousandths[side];
                continue;
            }
        }
        long double thousandths = 0;
        if (unit == SheetMargins::Unit::Millimetre) {
            if (!resolution)
                return std::nullopt;
            const long double perUnit = down[side] ? resolution->down : resolution->across;
            if (!(perUnit > 0))
                return std::nullopt;
            thousandths = pixels[side] * static_cast<long double>(resolution->unitMicrometres) / perUnit;
        } else {
            thousandths = pixels[side] * 100000.0L / (down[side] ? height : width);
        }
        margins.thousandths[side] = std::llround(thousandths);
    }
    const std::optional<SheetMargins> named = SheetMarginsNamed(SheetMarginsWord(margins));
    if (!named)
        return std::nullopt;
    try {
        const SheetRegion back = MarginRegion(width, height, resolution, *named);
        if (back.left != region.left || back.top != region.top || back.width != region.width
            || back.height != region.height)
            return std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
    return named;
}

} // namespace tavo
