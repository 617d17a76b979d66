#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/formats/pdf/qpdf_headers.h"

namespace tavo::pdf {

class PdfDocument;

// A colour space as the images and the fill colour of a page use it. Grey and
// RGB include their calibrated and ICC-based kin (pure black is their value 0
// all the same); an indexed space keeps its table as colours.
struct ColourSpace {
    enum class Family { Grey, Rgb, Cmyk, Indexed, Other };

    Family family = Family::Grey;
    int components = 1;
    // How a message names the space: "CMYK", "DeviceN", "Separation", "Lab", ...
    std::string name;
    // Indexed: entries 0 .. hival as 0xRRGGBB, and the family of its base.
    std::vector<std::uint32_t> table;
    Family base = Family::Grey;
};

// The space an image dictionary's or a `cs` operator's value names: a name of
// a device space, a name in the resources' /ColorSpace, or an array.
// Throws Error "Bitmap image is not valid (...)" for a space that is broken
// (an indexed table shorter than its entries, an ICC profile without /N).
ColourSpace ReadColourSpace(PdfDocument& document, QPDFObjectHandle space,
                            QPDFObjectHandle resources);

// A component value of 0 .. 1 as 8 bits for the eye: 0 only for 0 (or less),
// never rounded down to it.
std::uint8_t Level(double value);

// The colour of component values in the space (grey, RGB, CMYK: each 0 .. 1;
// indexed: the index) as 0xRRGGBB: 0 exactly for pure black.
std::uint32_t ColourOf(const ColourSpace& space, const double* values);

// Throws Error "PDF images in <name> colours cannot be measured" for a space
// an image's pixels cannot be measured in (CMYK, indexed over CMYK, DeviceN,
// Separation, Lab, ...).
void CheckMeasurable(const ColourSpace& space);

} // namespace tavo::pdf
