/*
 * Joins decoded pieces of whatever length into whole rows in one buffer and converts each through
 * RowForm before the sink gets it. Finish, called after the last Take, tells data that ended early
 * from a sink that stopped.
 */
#include "measure/formats/pdf/pdf_row_cutter.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_image.h"

namespace tavo::pdf {

// form_ must stay declared before rowBytes_, and rowBytes_ before row_: each is initialised from
// the one before.
RowCutter::RowCutter(const PdfImage& image, const RowSink& sink)
    : form_(image, image.bits, true, true, false), sink_(sink), height_(image.height),
      rowBytes_(static_cast<std::size_t>(form_.StoredRowBytes())),
      row_(std::make_unique_for_overwrite<std::uint8_t[]>(rowBytes_))
{
}

bool RowCutter::Take(const std::uint8_t* data, std::size_t length)
{
    while (length > 0 && y_ < height_) {
        // With rows of 100 bytes, a piece of 250 completes two rows and leaves filled_ at 50 for
        // the next call.
        const std::size_t n = std::min(length, rowBytes_ - filled_);
        std::memcpy(row_.get() + filled_, data, n);
        filled_ += n;
        data += n;
        length -= n;
        if (filled_ < rowBytes_)
            return true;
        filled_ = 0;
        stopped_ = !sink_(y_, form_.Form(), form_.Convert(row_.get()));
        if (stopped_)
            return false;
        ++y_;
    }
    trailing_ += length;
    return trailing_ <= kMaxTrailingBytes;
}

void RowCutter::Finish() const
{
    if (!stopped_ && y_ < height_)
        throw Error(NotValid("image data ends at row " + std::to_string(y_) + " of "
                             + std::to_string(height_)));
}

} // namespace tavo::pdf
