#pragma once

#include <tiffio.h>

#include "packed_rows.h"
#include "tiff/tiff_reader.h"

namespace tavo::tiff {

// The current directory's size, checked to fit a 32-bit pixel count. Throws
// Error "Bitmap image is too big to measure" when it does not.
TiffPage ReadPageSize(TIFF* tiff);

// How the current directory's rows decide black pixels, as libtiff hands
// them out. Throws Error naming what cannot be measured (CMYK, floating-point
// samples, separate colour planes, a compression libtiff lacks, ...).
PackedForm ReadPageForm(TIFF* tiff);

} // namespace tavo::tiff
