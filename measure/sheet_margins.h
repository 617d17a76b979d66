#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "measure/formats/sheet_reader.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"

namespace tavo {

// The margins of a run: top, right, bottom and left, in millimetres or in per
// cent of the sheet's height (top, bottom) and width (left, right), applied to
// every sheet; the sheet is measured inside them. Values are kept in
// thousandths of their unit, so that the text given comes back exactly.
struct SheetMargins {
    enum class Unit : std::uint8_t { None, Millimetre, Percent };
    Unit unit = Unit::None;
    std::array<std::int64_t, 4> thousandths{}; // top, right, bottom, left

    bool IsNone() const { return unit == Unit::None; }
    bool operator==(const SheetMargins&) const = default;
};

// "T,R,B,L" followed by "mm" or "%": four decimal numbers (digits, at most
// three after a point), each at most 10000 mm, or below 100 % with top and
// bottom, left and right together below 100 %. None for anything else.
std::optional<SheetMargins> SheetMarginsNamed(const std::string& text);

// The margins as given, in a canonical form: "20,15,20,25mm", "5,5,5,7.5%".
// Empty for none.
std::string SheetMarginsWord(const SheetMargins& margins);

// The margins as the report and the nameplate name them, in Italian:
// "alto 20, destra 15, basso 20, sinistra 25 mm". Empty for none.
std::string SheetMarginsText(const SheetMargins& margins);

// SheetResolution (formats/sheet_reader.h): pixels per unit length, across and
// down, and the unit's length in micrometres.

// The resolution the loaded sheet's file records: a bitmap's pixels per
// metre, a TIFF page's resolution and unit, a PNG's pHYs in pixels per metre.
// None when the file records none (or only an aspect ratio).
std::optional<SheetResolution> ReadSheetResolution(const SheetPicture& picture);

// The region of the loaded sheet inside the margins. Each margin in pixels is
// its value rounded half up to a whole pixel (value * resolution / unit length
// for millimetres, value * width or height / 100 for per cent), at most the
// sheet's size. The whole sheet for none, and for a sheet without pixels.
// Throws Error when a millimetre region meets a sheet without a resolution,
// and when the margins leave no pixel of a sheet.
SheetRegion MarginRegion(const SheetPicture& picture, const SheetMargins& margins);

// The same for a sheet of the given size and resolution.
SheetRegion MarginRegion(std::int32_t width, std::int32_t height,
                         const std::optional<SheetResolution>& resolution,
                         const SheetMargins& margins);

// The margins that make the given region of a sheet of the given size, in
// the unit asked for: millimetres to three decimals through the resolution
// (none without one), per cent to three decimals of the sheet's width and
// height. None, too, when those margins would not give the region back
// (MarginRegion) or are not margins SheetMarginsNamed takes. No margins for
// the whole sheet. A side whose pixels the `kept` margins (in the same unit)
// give already keeps their value: moving one edge changes one margin.
std::optional<SheetMargins> MarginsOfRegion(std::int32_t width, std::int32_t height,
                                            const std::optional<SheetResolution>& resolution,
                                            const SheetRegion& region, SheetMargins::Unit unit,
                                            const SheetMargins& kept = {});

} // namespace tavo
