/*
 * Builds luma histograms by having the JPEG reader call back with each grey row and adding that
 * row to a histogram local to the call. The whole-picture function reports progress; the region
 * one reports none and cuts its columns out of full-width rows. An Error from the reader passes
 * through, so a partial histogram is not returned.
 */
#include "measure/formats/jpeg/jpeg_lumas.h"

#include "measure/pixels/packed_histogram.h"

namespace tavo::jpeg {

pixels::LumaHistogram JpegLumas(const ByteSource& file, const JpegLayout& layout,
                                PassSteps& steps, std::uint64_t pass, std::uint64_t passes)
{
    const auto width = static_cast<std::uint32_t>(layout.width);
    PackedHistogram histogram;
    ReadJpegRows(
        file, layout, JpegOutput::Grey,
        [&steps, pass, passes](std::uint64_t done, std::uint64_t total) {
            // Gives each pass an equal share: with 2 passes of 100, 30 done in pass 1 is told as
            // 130 of 200.
            steps.Progress(pass * total + done, passes * total);
        },
        [&histogram, width](std::int32_t, const PackedForm& form, const std::uint8_t* row,
                            std::uint32_t) { histogram.AddRow(form, row, width, 0, 1); });
    return histogram.Histogram();
}

pixels::LumaHistogram JpegRegionLumas(const ByteSource& file, const JpegLayout& layout,
                                      const Region& region)
{
    PackedHistogram histogram;
    const auto left = static_cast<std::size_t>(region.left);
    const auto width = static_cast<std::uint32_t>(region.width);
    DecodeJpegRegion(
        file, layout, JpegOutput::Grey, Region{region.left, region.top, region.width, region.height},
        [&histogram, &region, left, width](std::int32_t y, const PackedForm& form,
                                           const std::uint8_t* row, std::uint32_t) {
            if (y >= region.top && y - region.top < region.height)
                histogram.AddRow(form, row + left, width, 0, 1); // a byte a pixel
        });
    return histogram.Histogram();
}

} // namespace tavo::jpeg
