#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "measure/formats/pdf/pdf_row_form.h"
#include "measure/formats/pdf/pdf_rows.h"

namespace tavo::pdf {

struct PdfImage;

// Cuts an image's decoded bytes, as a decoder gives them piece by piece, into
// its rows and hands them to the sink. Bytes past the last row are taken and
// passed over, at most kMaxTrailingBytes of them: a decoder that checks its
// data at its end (Flate's checksum) gets there.
class RowCutter {
public:
    static constexpr std::size_t kMaxTrailingBytes = 1u << 20;

    RowCutter(const PdfImage& image, const RowSink& sink);

    // Takes the next decoded bytes; false once no more are wanted (the sink
    // stopped, or the bytes past the last row are more than enough).
    bool Take(const std::uint8_t* data, std::size_t length);
    // Throws Error "Bitmap image is not valid (image data ends at row ...)"
    // when the data ended before the last row (and the sink did not stop).
    void Finish() const;
    bool Stopped() const { return stopped_; }

private:
    RowForm form_;
    const RowSink& sink_;
    std::int32_t height_;
    std::size_t rowBytes_;
    std::unique_ptr<std::uint8_t[]> row_;
    std::size_t filled_ = 0;
    std::int32_t y_ = 0;
    std::size_t trailing_ = 0;
    bool stopped_ = false;
};

} // namespace tavo::pdf
