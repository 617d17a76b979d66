#pragma once

#include <cstdint>
#include <memory>

#include "measure/formats/bmp/bmp_header.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/formats/png/png_reader.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "measure/sheet.h"

namespace tavo {

// What a successful load keeps: the size, and for a bitmap with pixels its
// layout and its bytes (the open file, or the memory it was loaded from),
// which the count and the viewer read.
struct LoadedPicture {
    enum class Kind {
        Bitmap,
        Icon,     // loads with its size, cannot be measured
        Metafile, // likewise
        Tiff,     // a page of a TIFF file
        Png,
        Jpeg,
        Pdf, // a page of a PDF document
    };

    Kind kind = Kind::Bitmap;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<const ByteSource> file; // a bitmap that is not empty
    bmp::BmpLayout layout;                  // valid with file
    tiff::TiffPage tiffPage;                // a TIFF's page
    png::PngLayout png;                     // a PNG's header
    jpeg::JpegLayout jpeg;                  // a JPEG's headers
    pdf::PdfPage pdfPage;                   // a PDF's page
};

// The reader's own files reach the loaded picture through here.
struct SheetPictureAccess {
    static std::shared_ptr<const LoadedPicture> Loaded(const SheetPicture& picture)
    {
        return picture.loaded_;
    }
};

} // namespace tavo
