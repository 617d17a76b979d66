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
    return "";
}

std::string JpegPageBytes(const testing::InkPage& page, JpegPageForm form)
{
    testing::JpegSpec spec;
    spec.width = static_cast<std::uint32_t>(page.width);
    spec.height = static_cast<std::uint32_t>(page.height);
    spec.quality = 90;
    spec.space = form == JpegPageForm::Grey ? testing::JpegSpace::Grey : testing::JpegSpace::YCbCr;
    spec.progressive = form == JpegPageForm::ColourProgressive;
    spec.densityUnit = 1;
    spec.xDensity = 600;
    spec.yDensity = 600;
    const std::size_t samples = form == JpegPageForm::Grey ? 1 : 3;
    spec.values.reserve(page.ink.size() * samples);
    for (const std::uint8_t level : page.ink)
        spec.values.insert(spec.values.end(), samples, level);
    return testing::JpegBytes(spec);
}

} // namespace tavo::bench
