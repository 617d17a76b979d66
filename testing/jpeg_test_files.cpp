/*
 * Makes JPEG files in memory with libjpeg, patches the size in their frame header and assembles
 * EXIF blocks. JpegBytes checks the number of samples, prepares a Writer and its error handlers,
 * lets Encode drive the library and copies the result out. A library error never returns to
 * Encode: Fail keeps its text in the Writer and jumps back to the setjmp in JpegBytes, which
 * throws. WithJpegSize relies on JpegFrameHeaderAt for the place to overwrite, while ExifBlock
 * needs no encoder.
 */
#include "testing/jpeg_test_files.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace tavo::testing {

namespace {

// Owns all that must outlive the jump out of a library error, so it is made before setjmp and
// cleaned up by its destructor.
struct Writer {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    unsigned char* out = nullptr;
    unsigned long size = 0;

    ~Writer()
    {
        // Does nothing when the compressor was never created, since info starts zeroed.
        jpeg_destroy_compress(&info);
        std::free(out);
    }
};

void Fail(j_common_ptr common)
{
    // client_data points at the Writer, set in JpegBytes before the compressor is created.
    auto* writer = static_cast<Writer*>(common->client_data);
    (*common->err->format_message)(common, writer->message);
    // error_exit must not return to the library, which could not go on from there.
    std::longjmp(writer->jump, 1);
}

void Quiet(j_common_ptr, int) {}

// The layout of the samples handed in. YCbCr takes RGB and Ycck takes CMYK; the library converts
// when StoredSpace names another space.
J_COLOR_SPACE InputSpace(JpegSpace space)
{
    switch (space) {
    case JpegSpace::Grey:
        return JCS_GRAYSCALE;
    case JpegSpace::Cmyk:
    case JpegSpace::Ycck:
        return JCS_CMYK;
    default:
        return JCS_RGB;
    }
}

J_COLOR_SPACE StoredSpace(JpegSpace space)
{
    switch (space) {
    case JpegSpace::Grey:
        return JCS_GRAYSCALE;
    case JpegSpace::YCbCr:
        return JCS_YCbCr;
    case JpegSpace::Rgb:
        return JCS_RGB;
    case JpegSpace::Cmyk:
        return JCS_CMYK;
    case JpegSpace::Ycck:
        return JCS_YCCK;
    }
    return JCS_UNKNOWN;
}

// Everything that calls the library, behind one setjmp; nothing here has a
// destructor.
// Progressive grey: the DC and then each coefficient, in 11 scans each (the
// first with the 10 low bits left out, then one bit a scan).
constexpr int kEveryBitScans = 64 * 11;

// Fills the script and returns its length, 704. For each coefficient, high 0 gives Ah 0, Al 10;
// high 1 gives Ah 10, Al 9; high 10 gives Ah 1, Al 0, so each scan refines where the last one
// stopped. Only component 0 is named, hence grey pictures only.
int EveryBitScans(jpeg_scan_info* scans)
{
    int n = 0;
    for (int coefficient = 0; coefficient < 64; ++coefficient) {
        for (int high = 0; high <= 10; ++high) {
            jpeg_scan_info& scan = scans[n++];
            scan = jpeg_scan_info{};
            scan.comps_in_scan = 1;
            scan.Ss = coefficient;
            scan.Se = coefficient;
            scan.Ah = high == 0 ? 0 : 11 - high;
            scan.Al = 10 - high;
        }
    }
    return n;
}

void Encode(Writer& writer, const JpegPicture& drawing, jpeg_scan_info* scans)
{
    jpeg_compress_struct& info = writer.info;
    jpeg_create_compress(&info);
    // With out null and size 0 the library allocates the buffer itself and leaves freeing it to
    // the caller.
    jpeg_mem_dest(&info, &writer.out, &writer.size);
    info.image_width = drawing.width;
    info.image_height = drawing.height;
    info.in_color_space = InputSpace(drawing.space);
    info.input_components = drawing.space == JpegSpace::Grey ? 1
        : drawing.space == JpegSpace::Cmyk || drawing.space == JpegSpace::Ycck ? 4
                                                                         : 3;
    // Needs in_color_space, and resets the other parameters, so every choice of the picture's own
    // comes after it.
    jpeg_set_defaults(&info);
    jpeg_set_colorspace(&info, StoredSpace(drawing.space));
    jpeg_set_quality(&info, drawing.quality, TRUE);
    // After jpeg_set_colorspace, which sets the sampling factors itself and would overwrite these.
    if (drawing.space == JpegSpace::YCbCr) {
        info.comp_info[0].h_samp_factor = drawing.hSample;
        info.comp_info[0].v_samp_factor = drawing.vSample;
    }
    info.density_unit = static_cast<UINT8>(drawing.densityUnit);
    info.X_density = static_cast<UINT16>(drawing.xDensity);
    info.Y_density = static_cast<UINT16>(drawing.yDensity);
    info.arith_code = drawing.arithmetic;
    info.restart_in_rows = drawing.restartRows;
    if (drawing.progressive)
        jpeg_simple_progression(&info);
    if (drawing.separateScans) {
        for (int i = 0; i < info.num_components; ++i) {
            scans[i] = jpeg_scan_info{};
            scans[i].comps_in_scan = 1;
            scans[i].component_index[0] = i;
            // Coefficients 0 to 63 in one scan, with Ah and Al left at 0, keep the file
            // sequential.
            scans[i].Se = 63;
        }
        info.scan_info = scans;
        info.num_scans = info.num_components;
    }
    // Comes last, so this script replaces one set by the options above.
    if (drawing.everyBitScans) {
        info.num_scans = EveryBitScans(scans);
        info.scan_info = scans;
    }
    // TRUE writes all tables, making a complete file. Extra markers such as the EXIF one must
    // follow this call and precede the first row.
    jpeg_start_compress(&info, TRUE);
    if (!drawing.exif.empty())
        jpeg_write_marker(&info, JPEG_APP0 + 1,
                          reinterpret_cast<const JOCTET*>(drawing.exif.data()),
                          static_cast<unsigned>(drawing.exif.size()));
    // Samples in a row without padding: 37 pixels of RGB take 111.
    const std::size_t stride = std::size_t{drawing.width} * static_cast<std::size_t>(info.input_components);
    while (info.next_scanline < info.image_height) {
        // The library's row type is not const, but the encoder only reads the samples. It advances
        // next_scanline itself, which ends the loop.
        JSAMPROW row[1] = {const_cast<JSAMPLE*>(drawing.values.data() + info.next_scanline * stride)};
        jpeg_write_scanlines(&info, row, 1);
    }
    jpeg_finish_compress(&info);
}

// Overwrites two bytes, high byte first as JPEG stores them: 300 becomes 01 2C. The string must
// already reach at + 1.
void Put16(std::string& bytes, std::size_t at, std::uint16_t value)
{
    bytes[at] = static_cast<char>(value >> 8);
    bytes[at + 1] = static_cast<char>(value & 0xFF);
}

// Appends the low size bytes of value, at most 4: 42 in two bytes is 00 2A big-endian and 2A 00
// little-endian.
void Append(std::string& out, std::uint32_t value, int size, bool bigEndian)
{
    for (int i = 0; i < size; ++i) {
        const int shift = 8 * (bigEndian ? size - 1 - i : i);
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

} // namespace

// Tiles of 8 x 8 are black where column plus row of the tile divides by 3; the rest is a gradient
// modulo 256. Pixel (8, 0) in RGB is 56, 96, 136: the channels stay 40 apart, so no two are 0
// together.
JpegPicture JpegSquares(std::uint32_t width, std::uint32_t height, JpegSpace space)
{
    JpegPicture drawing;
    drawing.width = width;
    drawing.height = height;
    drawing.space = space;
    drawing.quality = 75;
    const int samples = space == JpegSpace::Grey ? 1 : 3;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
                drawing.values.push_back((x / 8 + y / 8) % 3 == 0
                                             ? 0
                                             : static_cast<std::uint8_t>((x * 7 + y * 3 + s * 40) % 256));
    return drawing;
}

// Neither 37 nor 23 is a multiple of 8, so every form has partly filled blocks at the right and
// bottom edges.
std::vector<JpegForm> JpegForms()
{
    std::vector<JpegForm> forms;
    forms.push_back({"grey", JpegSquares(37, 23, JpegSpace::Grey)});
    forms.push_back({"4:2:0", JpegSquares(37, 23, JpegSpace::YCbCr)});
    forms.push_back({"RGB", JpegSquares(37, 23, JpegSpace::Rgb)});
    JpegPicture progressive = JpegSquares(37, 23, JpegSpace::YCbCr);
    progressive.progressive = true;
    forms.push_back({"progressive", progressive});
    JpegPicture arithmetic = JpegSquares(37, 23, JpegSpace::YCbCr);
    arithmetic.arithmetic = true;
    forms.push_back({"arithmetic", arithmetic});
    // The form already pushed holds a copy, so it stays sequential.
    arithmetic.progressive = true;
    forms.push_back({"arithmetic progressive", arithmetic});
    JpegPicture restart = JpegSquares(37, 23, JpegSpace::YCbCr);
    // At 4:2:0 a row of blocks is 16 pixels high, so 23 rows make two and one marker falls between
    // them.
    restart.restartRows = 1;
    forms.push_back({"restart markers", restart});
    JpegPicture separate = JpegSquares(37, 23, JpegSpace::YCbCr);
    separate.separateScans = true;
    forms.push_back({"a scan a component", separate});
    return forms;
}

std::string JpegBytes(const JpegPicture& drawing)
{
    const int components = drawing.space == JpegSpace::Grey ? 1
        : drawing.space == JpegSpace::Cmyk || drawing.space == JpegSpace::Ycck ? 4
                                                                         : 3;
    // Encode reads whole rows without checking bounds, so the count must match exactly: 37 x 23 in
    // RGB needs 2553.
    if (drawing.values.size() != std::size_t{drawing.width} * drawing.height * components)
        throw std::runtime_error("JpegBytes: the values do not fill the picture");
    Writer writer;
    static_assert(kEveryBitScans >= 4);
    // Allocated out here because a longjmp out of Encode would skip a destructor there; long
    // enough for either script.
    std::vector<jpeg_scan_info> scans(kEveryBitScans);
    // The error manager must be in place before jpeg_create_compress, which can already report an
    // error.
    writer.info.err = jpeg_std_error(&writer.errors);
    // The library's default handler would end the whole process.
    writer.errors.error_exit = Fail;
    writer.errors.emit_message = Quiet;
    writer.info.client_data = &writer;
    // Zero on the first pass; Fail comes back here with 1, and the throw then unwinds writer and
    // scans normally.
    if (setjmp(writer.jump) != 0)
        throw std::runtime_error(std::string("JpegBytes: ") + writer.message);
    Encode(writer, drawing, scans.data());
    return std::string(reinterpret_cast<const char*>(writer.out), writer.size);
}

// Returns the offset just past the marker's two bytes, or npos when the segments end or a byte
// other than FF stands where a marker should.
std::size_t JpegFrameHeaderAt(const std::string& bytes)
{
    // Walks the marker segments after SOI up to the first SOFn.
    std::size_t at = 2;
    while (at + 4 <= bytes.size() && static_cast<unsigned char>(bytes[at]) == 0xFF) {
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        // C4, C8 and CC lie in the SOF range but are not frame headers (Huffman tables, reserved,
        // arithmetic conditioning).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8
            && marker != 0xCC;
        if (frame)
            return at + 2;
        const std::size_t length = static_cast<std::size_t>(
            static_cast<unsigned char>(bytes[at + 2]) << 8 | static_cast<unsigned char>(bytes[at + 3]));
        // The length counts its own two bytes but not the marker's: a JFIF segment at 2 with
        // length 16 leads to 20.
        at += 2 + length;
    }
    return std::string::npos;
}

// Changes only the claim in the header; the coded data still holds the old size.
std::string WithJpegSize(std::string bytes, std::uint16_t width, std::uint16_t height)
{
    const std::size_t at = JpegFrameHeaderAt(bytes);
    if (at == std::string::npos)
        throw std::runtime_error("WithJpegSize: no frame header");
    // length (2), precision (1), height (2), width (2)
    Put16(bytes, at + 3, height);
    Put16(bytes, at + 5, width);
    return bytes;
}

std::string ExifBlock(const std::vector<ExifEntry>& entries, bool bigEndian,
                      const std::string& extra)
{
    // The explicit 6 keeps the two zero bytes, where a plain C string would stop.
    std::string out("Exif\0\0", 6);
    out += bigEndian ? "MM" : "II";
    Append(out, 42, 2, bigEndian);
    // Offsets count from the byte order mark, not from "Exif": the directory follows the 8-byte
    // header. With one entry, extra starts at 26.
    Append(out, 8, 4, bigEndian);
    Append(out, static_cast<std::uint32_t>(entries.size()), 2, bigEndian);
    for (const ExifEntry& entry : entries) {
        Append(out, entry.tag, 2, bigEndian);
        Append(out, entry.type, 2, bigEndian);
        Append(out, entry.count, 4, bigEndian);
        // A single SHORT sits at the front of the 4-byte field: 6 in big-endian is 00 06 00 00,
        // not 00 00 00 06.
        if (entry.type == 3 && entry.count == 1) {
            Append(out, entry.value, 2, bigEndian);
            Append(out, 0, 2, bigEndian);
        } else {
            Append(out, entry.value, 4, bigEndian);
        }
    }
    Append(out, 0, 4, bigEndian); // no next directory
    return out + extra;
}

} // namespace tavo::testing
