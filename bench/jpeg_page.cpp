/*
 * Encodes an ink page as a baseline grey, baseline colour or progressive colour JPEG, and names
 * the file each form goes into.
 */
#include "bench/jpeg_page.h"

#include "testing/jpeg_test_files.h"

namespace tavo::bench {

const char* JpegPageFormName(JpegPageForm form)
{
    switch (form) {
    case JpegPageForm::Colour:
        return "colour-420.jpg";
    case JpegPageForm::Grey:
        return "grey.jpg";
    case JpegPageForm::ColourProgressive:
        return "colour-420-progressive.jpg";
    }
    // Reached only by a value outside the three enumerators.
    return "";
}

std::string JpegPageBytes(const testing::InkPage& page, JpegPageForm form)
{
    testing::JpegPicture drawing;
    drawing.width = static_cast<std::uint32_t>(page.width);
    drawing.height = static_cast<std::uint32_t>(page.height);
    drawing.quality = 90;
    drawing.space = form == JpegPageForm::Grey ? testing::JpegSpace::Grey : testing::JpegSpace::YCbCr;
    drawing.progressive = form == JpegPageForm::ColourProgressive;
    // Unit 1 is dots per inch in JFIF, so the file claims 600 dpi whatever the page's own size.
    drawing.densityUnit = 1;
    drawing.xDensity = 600;
    drawing.yDensity = 600;
    const std::size_t samples = form == JpegPageForm::Grey ? 1 : 3;
    drawing.values.reserve(page.ink.size() * samples);
    // A pixel's samples share one level: 40 goes in once for grey, as 40, 40, 40 for colour.
    for (const std::uint8_t level : page.ink)
        drawing.values.insert(drawing.values.end(), samples, level);
    return testing::JpegBytes(drawing);
}

} // namespace tavo::bench
