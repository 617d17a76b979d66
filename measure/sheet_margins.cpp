/*
 * Turns margins into and out of text, pixels and a region of the sheet. SheetMarginsNamed parses
 * the text to whole thousandths, SheetMarginsWord writes them back, and MarginRegion rounds them
 * to pixels and cuts them off the sheet. MarginsOfRegion goes the other way and checks its answer
 * by sending it through the other three. The arrays keep the order top, right, bottom, left
 * throughout, so indices 0 and 2 go with the height, 1 and 3 with the width.
 */
#include "measure/sheet_margins.h"

#include <cmath>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/loaded_picture.h"

namespace tavo {

namespace {

constexpr std::int64_t kMostMillimetres = 10000; // ten metres: far past any sheet

// A decimal number of digits with at most three after a point, in thousandths.
std::optional<std::int64_t> ThousandthsOf(const std::string& text)
{
    // For "7.5", whole is 7 and fraction is 5 with one digit; the padding below makes that 500,
    // and the result is 7500. The digit limits keep the sums far inside 64 bits.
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
        // Adding 1000 keeps the leading zeros: 7050 leaves 50, 1050 gives "050", and without its
        // last zero the text is "7.05".
        std::string digits = std::to_string(1000 + fraction).substr(1);
        while (digits.back() == '0')
            digits.pop_back();
        text += "." + digits;
    }
    return text;
}

// A margin rounded half up to whole pixels, at most `size`.
std::int64_t MarginPixels(long double pixels, std::int32_t size)
{
    const long double rounded = std::floor(pixels + 0.5L);
    // The cap comes before the cast, since a very high resolution could give a value past the
    // 64-bit range.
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
        // The first three numbers must end at a comma and the fourth must not, so three or five
        // numbers are refused.
        if ((i < 3) == (comma == std::string::npos))
            return std::nullopt;
        const std::optional<std::int64_t> value =
            ThousandthsOf(numbers.substr(start, i < 3 ? comma - start : std::string::npos));
        if (!value)
            return std::nullopt;
        margins.thousandths[i] = *value;
        start = comma + 1;
    }
    // A percentage needs no limit of its own: values cannot be negative, so a pair below 100000
    // keeps both below 100 %.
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
    // A picture without a loaded page counts as one without a resolution, so millimetre margins on
    // it throw in MarginRegion if it has pixels.
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || !loaded->page)
        return std::nullopt;
    return loaded->page->Resolution();
}

SheetRegion MarginRegion(std::int32_t width, std::int32_t height,
                         const std::optional<SheetResolution>& resolution,
                         const SheetMargins& margins)
{
    const SheetRegion whole{0, 0, width, height};
    // An empty sheet leaves before the resolution is asked for, so it never fails for want of one.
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
        // 25 mm at 300 pixels to 25400 micrometres: 25000 * 300 / 25400 = 295.3, so 295 pixels.
        top = MarginPixels(m[0] * resolution->down / unit, height);
        right = MarginPixels(m[1] * resolution->across / unit, width);
        bottom = MarginPixels(m[2] * resolution->down / unit, height);
        left = MarginPixels(m[3] * resolution->across / unit, width);
    } else {
        // Exact in whole numbers: (value * size / 100) rounded half up.
        const auto percent = [](std::int64_t value, std::int32_t size) {
            // 7.5 % of 100 pixels: (2 * 7500 * 100 + 100000) / 200000 = 8, the exact 7.5 rounded
            // up.
            return (2 * value * size + 100000) / 200000;
        };
        top = percent(m[0], height);
        right = percent(m[1], width);
        bottom = percent(m[2], height);
        left = percent(m[3], width);
    }
    // Two margins can each fit and still meet: at least one pixel must be left in each direction.
    // The sums are 64-bit, and past this test each value fits the 32-bit casts.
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
    // The file's resolution is read only when the margins depend on it.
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
    // The region must be non-empty and inside the sheet, or the distances below could be negative.
    if (unit == SheetMargins::Unit::None || width <= 0 || height <= 0 || region.width <= 0
        || region.height <= 0 || region.left < 0 || region.top < 0
        || region.left + region.width > width || region.top + region.height > height)
        return std::nullopt;
    const std::int64_t pixels[4] = {region.top, width - region.left - region.width,
                                    height - region.top - region.height, region.left};
    const bool down[4] = {true, false, true, false};
    std::optional<SheetRegion> keptRegion;
    // When the kept margins do not fit this sheet, the failure is swallowed and the sides are all
    // worked out afresh.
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
            // Working a side out again would drift: 20 mm at 11811 pixels a metre is 236 pixels,
            // which comes back as 19.981 mm. An unmoved side therefore takes its old value.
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
            // Written as a negation so that a NaN is refused along with zero and below.
            if (!(perUnit > 0))
                return std::nullopt;
            thousandths = pixels[side] * static_cast<long double>(resolution->unitMicrometres) / perUnit;
        } else {
            thousandths = pixels[side] * 100000.0L / (down[side] ? height : width);
        }
        margins.thousandths[side] = std::llround(thousandths);
    }
    // The trip through the text applies the same limits a typed value meets, such as 10000 mm a
    // side.
    const std::optional<SheetMargins> named = SheetMarginsNamed(SheetMarginsWord(margins));
    if (!named)
        return std::nullopt;
    try {
        // Three decimals can be too coarse: 1 pixel of a 200000 pixel width is 0.0005 %, rounded
        // to 0.001 %, which gives 2 pixels back, so there is no answer.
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
