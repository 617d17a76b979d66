#pragma once

#include <cstdint>
#include <span>

// What a JPEG's EXIF block says about how its picture is to be shown and how
// large it was scanned: a small reading of its first image directory, every
// offset and count checked against the block, nothing followed beyond it.
namespace tavo::jpeg {

// How many pixels make an inch or a centimetre; unit None when only the ratio
// of x to y is known (a JFIF header without a unit), or nothing at all (x and
// y then 0).
struct PixelDensity {
    enum class Unit { None, PerInch, PerCentimetre };
    double x = 0;
    double y = 0;
    Unit unit = Unit::None;

    bool operator==(const PixelDensity&) const = default;
};

struct ExifFacts {
    // 1 (as stored) to 8: how the stored rows are turned to be shown upright,
    // as the EXIF tag numbers them; 1 when the block has no valid value.
    int orientation = 1;
    // The X and Y resolution with their unit (inch when the block names none),
    // or nothing when either is missing or not a positive number.
    PixelDensity density;

    bool operator==(const ExifFacts&) const = default;
};

// block: the APP1 segment's contents after its length, "Exif\0\0" first.
// Anything malformed is passed over: a damaged block never fails the picture,
// it only tells less.
ExifFacts ReadExifFacts(std::span<const std::uint8_t> block);

} // namespace tavo::jpeg
