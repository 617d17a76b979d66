#pragma once

#include <cstdint>
#include <string>

#include "testing/handwritten_page.h"

namespace tavo::bench {

using testing::InkPage;

// The sample page as the TIFF and PNG forms scanners write, written with
// libtiff's and libspng's own writers.
enum class ScanForm {
    TiffG4,      // bilevel, Group 4, a 1 bit is black, libtiff's default strips
    TiffLzwGrey, // 8-bit grey, LZW, libtiff's default strips
    Png1,        // bilevel, 1-bit grey
    Png8,        // 8-bit grey
};

const char* ScanFormName(ScanForm form);

// Writes the page (pages copies of it, for a multi-page TIFF) to path and
// returns how many of one page's pixels are pure black.
std::int64_t WriteScan(const InkPage& page, ScanForm form, const std::string& path,
                       int pages = 1);

} // namespace tavo::bench
