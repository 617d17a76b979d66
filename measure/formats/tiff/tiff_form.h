#pragma once

#include <vector>

#include <tiffio.h>

#include "measure/formats/tiff/tiff_reader.h"
#include "measure/pixels/packed_rows.h"

namespace tavo::tiff {

// The current directory's size, checked to fit a 32-bit pixel count. Throws
// Error "Bitmap image is too big to measure" when it does not.
TiffPage ReadPageSize(TIFF* tiff);

// How the current directory's pixels are read and decide black.
struct PageForm {
    // The rows as the reader hands them on: the samples of a pixel side by side.
    PackedForm form;
    // Separate colour planes: the samples read, one plane each, in the order
    // the handed-on row holds them (colours, then alpha). Empty when the
    // samples of a pixel are stored side by side already.
    std::vector<std::uint16_t> planes;
};

// How the current directory's rows decide black pixels, as libtiff hands
// them out. A YCbCr page in JPEG is handed out as RGB: libtiff is told to
// convert it. Throws Error naming what cannot be measured (CMYK, floating-point
// samples, a compression libtiff lacks, ...).
PageForm ReadPageForm(TIFF* tiff);

// The work (decode_budget.h) that reading the current directory's rows takes.
std::uint64_t PageWork(TIFF* tiff, const TiffPage& page, const PageForm& form);

} // namespace tavo::tiff
