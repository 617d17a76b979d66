#pragma once

#include <string>

#include "testing/handwritten_page.h"

namespace tavo::bench {

// The sample page as JPEG files are written of it: at quality 90 by
// libjpeg-turbo's encoder, its ink levels as grey colours.
enum class JpegPageForm {
    Colour,            // YCbCr 4:2:0, baseline: what scanners and phones write
    Grey,              // one grey component, baseline
    ColourProgressive, // YCbCr 4:2:0, progressive
};

const char* JpegPageFormName(JpegPageForm form);

std::string JpegPageBytes(const testing::InkPage& page, JpegPageForm form);

} // namespace tavo::bench
