#pragma once

#include <cstdint>
#include <functional>

#include "measure/formats/jpeg/jpeg_exif.h"
#include "measure/pixels/packed_rows.h"

namespace tavo {
class ByteSource;
}

// The JPEG reader, on libjpeg-turbo: grey, YCbCr and RGB pictures, baseline,
// progressive or arithmetic-coded, decoded as that library decodes them by
// default (accurate integer transform, smooth upsampling of the colours, no
// scaling), so that a pixel is what other programs on the same library show.
// A JPEG is one sheet. Rows are decoded one at a time; a file of a single
// scan (a baseline file) is never held whole. A file of several scans (a
// progressive one) keeps its transform coefficients until its last scan is
// read: 2 bytes a sample, which is 2 MB a megapixel of grey, 3 MB of colour
// with its colours halved both ways (4:2:0) and 6 MB with none halved (4:4:4),
// at most kMaxCoefficientBytes.
namespace tavo::jpeg {

// A pass's progress (PassProgress) counts rows for a file of one scan; for a
// file of several the reading of its scans first (the first half), then the
// rows.

// The largest coefficient store a file of several scans may ask for: an A4
// page of colour at 600 dpi takes 104 MB (4:2:0) or 209 MB (4:4:4), one of
// grey at 1200 dpi 278 MB.
inline constexpr std::uint64_t kMaxCoefficientBytes = 512u << 20;
// The most scans a file may hold. The progressive files writers make have 2
// to some 20; each scan is another pass over the coefficients, and a scan that
// leaves them all as they were takes a few bytes, so that 500 scans of a blank
// A4 page at 600 dpi held in 0.9 MB would take 4 s, 100 scans 0.9 s.
inline constexpr int kMaxScans = 100;

enum class JpegColours { Grey, YCbCr, Rgb };

// How the rows are handed out: 8-bit red, green and blue (PackedForm::Rgb(8,
// 3): a pixel counts when all three are 0), or the library's 8-bit grey
// (PackedForm::Grey(8, false, 1)): the luma (19595 R + 38470 G + 7471 B +
// 32768) >> 16 of a colour picture, the stored samples of a grey one.
enum class JpegOutput { Rgb, Grey };

struct JpegLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    int components = 0; // 1 or 3
    JpegColours colours = JpegColours::Grey;
    bool progressive = false;
    bool arithmetic = false; // arithmetic coding, else Huffman
    // Several scans: the coefficients are kept (see above), and a pass reads
    // every scan before its first row.
    bool multiScan = false;
    // The JFIF header's density; where it gives no unit, the EXIF block's.
    PixelDensity density;
    // The EXIF orientation, 1 to 8 (1 without one): how a viewer turns the
    // rows to show the picture upright. The count does not depend on it.
    int orientation = 1;
};

// The library's name and version, as the program states it beside its own.
const char* JpegLibraryVersion();

// Reads the headers up to the first scan and checks that the picture can be
// measured. Throws Error: "Bitmap image is not valid (<libjpeg's reason>)" for
// damage, "JPEG pictures in CMYK colours cannot be measured" (YCCK, 12-bit,
// lossless, ... alike) for sound files of another form, "Bitmap image is too
// big to measure (...)" past 2^31 - 1 pixels or kMaxCoefficientBytes, and
// "Stream read error" when the file shrank since it was opened.
JpegLayout ReadJpegLayout(const ByteSource& file);

// The pure-black pixels of the RGB decoding, in one pass over the rows and on
// to the file's end marker. Any warning of the library (data cut short, a bad
// code, a missing restart marker) is an error, never grey paper.
std::uint64_t CountBlackInJpeg(const ByteSource& file, const JpegLayout& layout,
                               const PassProgress& progress);

// Every row in the output's form, top row first, in one pass that ends at
// the file's end marker; failures as the count's.
void ReadJpegRows(const ByteSource& file, const JpegLayout& layout, JpegOutput output,
                  const PassProgress& progress, const PackedRowVisitor& visit);

// The window's rows for a viewer, top row first, each whole (the caller takes
// the window's columns). Rows above the window are passed over without being
// turned into pixels where the library can; the decoding stops after the
// window's last row (a window down to the picture's last row is read on to
// the end marker, and fails as the count does). Memory: a row and the
// library's own.
void DecodeJpegRegion(const ByteSource& file, const JpegLayout& layout, JpegOutput output,
                      const Region& window, const PackedRowVisitor& visit);

} // namespace tavo::jpeg
