#pragma once

#include <cstdint>

#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/pixels/luma_histogram.h"
#include "measure/pixels/pass_steps.h"
#include "measure/pixels/region.h"

// The lumas of a JPEG file (a .jpg, or a PDF page's plain DCT image) are the
// library's grey decoding of it, not the lumas of its RGB decoding's colours.
namespace tavo::jpeg {

// The lumas of the whole picture, in one pass, told as the given pass of
// `passes` through steps.
pixels::LumaHistogram JpegLumas(const ByteSource& file, const JpegLayout& layout,
                                PassSteps& steps, std::uint64_t pass, std::uint64_t passes);

// The lumas inside a region of the picture.
pixels::LumaHistogram JpegRegionLumas(const ByteSource& file, const JpegLayout& layout,
                                      const Region& region);

} // namespace tavo::jpeg
