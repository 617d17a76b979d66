#include "measure/formats/tiff/tiff_warnings.h"

#include <cstring>
#include <string_view>

namespace tavo::tiff {

namespace {

// Warnings about what is odd but sound, by their formats in libtiff.
constexpr std::string_view kHarmless[] = {
    "Unknown field with tag %u (0x%x) encountered",
    "Registering anonymous field with tag %u (0x%x) failed",
    "Defined set_field_type of custom tag %u (%s) is TIFF_SETGET_UNDEFINED and thus tag is "
    "not read from file",
    "Invalid TIFF directory; tags are not sorted in ascending order",
    "ASCII value for tag \"%s\" does not end in null byte",
    "ASCII value for tag \"%s\" does not end in null byte. Forcing it to be null",
    "ASCII value for tag \"%s\" contains null byte in value; value incorrectly truncated "
    "during reading due to implementation limitations",
    "Nonstandard tile width %u, convert file",
    "Nonstandard tile length %u, convert file",
    "Old-style LZW codes, convert file",
    // Old writers leave the strips' lengths out; libtiff finds them from where
    // the strips start (or, uncompressed, from their rows) as the writer meant.
    "TIFF directory is missing required \"StripByteCounts\" field, calculating from imagelength",
    "Sum of Photometric type-related color channels and ExtraSamples doesn't match "
    "SamplesPerPixel. Defining non-color channels as ExtraSamples.",
    "%s: Invalid %stag \"%s\" (not supported by codec)",
    "%s: Ignored %stag \"%s\" (not supported by libtiff)",
};

// Warnings that a tag's value was set aside (or cut to size) and the rest of
// the directory read on: harmless for a tag the pixels do not depend on. A
// tag that could not be read at all ("IO error during reading of ...") means
// the file was cut, and is not among them.
constexpr std::string_view kTagSetAside[] = {
    "Incorrect count for \"%s\"; tag ignored",
    "Incompatible type for \"%s\"; tag ignored",
    "Incorrect value for \"%s\"; tag ignored",
    "Cannot handle different values per sample for \"%s\"; tag ignored",
    "Sanity check on size of \"%s\" value failed; tag ignored",
    "Wrong data type %u for \"%s\"; tag ignored",
    "incorrect count for field \"%s\" (%lu, expecting %u); tag ignored",
    "incorrect count for field \"%s\" (%lu, expecting %u); tag trimmed",
};

// The tags the pixels depend on: their size, layout, coding and colours.
constexpr ttag_t kPixelTags[] = {
    TIFFTAG_SUBFILETYPE,     TIFFTAG_OSUBFILETYPE,     TIFFTAG_IMAGEWIDTH,
    TIFFTAG_IMAGELENGTH,     TIFFTAG_BITSPERSAMPLE,    TIFFTAG_COMPRESSION,
    TIFFTAG_PHOTOMETRIC,     TIFFTAG_FILLORDER,        TIFFTAG_STRIPOFFSETS,
    TIFFTAG_SAMPLESPERPIXEL, TIFFTAG_ROWSPERSTRIP,     TIFFTAG_STRIPBYTECOUNTS,
    TIFFTAG_PLANARCONFIG,    TIFFTAG_GROUP3OPTIONS,    TIFFTAG_GROUP4OPTIONS,
    TIFFTAG_PREDICTOR,       TIFFTAG_COLORMAP,         TIFFTAG_TILEWIDTH,
    TIFFTAG_TILELENGTH,      TIFFTAG_TILEOFFSETS,      TIFFTAG_TILEBYTECOUNTS,
    TIFFTAG_EXTRASAMPLES,    TIFFTAG_SAMPLEFORMAT,     TIFFTAG_JPEGTABLES,
    TIFFTAG_YCBCRSUBSAMPLING,
};

// The name between the first pair of double quotes in the line.
std::string_view QuotedName(const std::string& line)
{
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close == std::string::npos)
        return {};
    return std::string_view(line).substr(open + 1, close - open - 1);
}

bool IsPixelTag(TIFF* tiff, std::string_view name)
{
    for (const ttag_t tag : kPixelTags) {
        const TIFFField* field = TIFFFindField(tiff, tag, TIFF_ANY);
        const char* fieldName = field == nullptr ? nullptr : TIFFFieldName(field);
        if (fieldName != nullptr && name == fieldName)
            return true;
    }
    return false;
}

template <std::size_t N>
bool OneOf(const std::string_view (&formats)[N], std::string_view format)
{
    for (const std::string_view known : formats)
        if (format == known)
            return true;
    return false;
}

} // namespace

bool IsHarmlessWarning(TIFF* tiff, const char* format, const std::string& line)
{
    if (format == nullptr)
        return false;
    const std::string_view given(format);
    if (OneOf(kHarmless, given))
        return true;
    if (!OneOf(kTagSetAside, given))
        return false;
    const std::string_view name = QuotedName(line);
    return !name.empty() && tiff != nullptr && !IsPixelTag(tiff, name);
}

} // namespace tavo::tiff
