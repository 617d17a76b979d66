/*
 * Writes PNG files from lists of sample values, laid out plainly or in the seven interlace passes.
 * PngBytes is the full path: PngRawRows packs the samples into filtered rows, ZlibCompress
 * deflates them, and PngChunk frames each part with its length and checksum. The steps can also be
 * called one by one, to put together files that differ from what PngBytes would write.
 * ZerosDeflated stands apart: it makes the zlib stream of a huge run of zeros without compressing
 * all of it.
 */
#include "testing/png_test_files.h"

#include <stdexcept>

#include <zlib.h>

namespace tavo::testing {

namespace {

std::string Be32(std::uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The Adam7 passes: pass p takes every kRowStep[p]-th row from kFirstRow[p] and every
// kColumnStep[p]-th column from kFirstColumn[p]. Pass 0 takes one pixel of each 8 x 8 block, and
// pass 6 takes all the odd rows whole.
constexpr std::uint32_t kFirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr std::uint32_t kFirstColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr std::uint32_t kRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
constexpr std::uint32_t kColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

// One stored row of the given pixels' samples, with its filter byte.
std::string PackRow(const PngPicture& drawing, std::uint32_t y, std::uint32_t first, std::uint32_t step)
{
    const int samples = PngSamples(drawing.colourType);
    std::vector<std::uint32_t> row;
    for (std::uint32_t x = first; x < drawing.width; x += step)
        for (int s = 0; s < samples; ++s)
            row.push_back(drawing.values[(std::size_t{y} * drawing.width + x) * samples + s]);
    // The extra byte in front is the filter type, left at 0 for no filter. Five samples of 2 bits
    // take 2 bytes, so the row is 3 long.
    std::string bytes((row.size() * drawing.bits + 7) / 8 + 1, '\0');
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (drawing.bits == 16) {
            bytes[1 + 2 * i] = static_cast<char>(row[i] >> 8);
            bytes[2 + 2 * i] = static_cast<char>(row[i]);
        } else {
            const std::size_t bit = i * drawing.bits;
            // Samples fill a byte from its high end: at 2 bits, sample 3 starts at bit 6 and is
            // shifted by 0. A value too large for its bits would run into the neighbouring sample.
            bytes[1 + bit / 8] = static_cast<char>(
                static_cast<std::uint8_t>(bytes[1 + bit / 8])
                | (row[i] << (8 - drawing.bits - bit % 8)));
        }
    }
    return bytes;
}

} // namespace

// Types 2, 4 and 6 are RGB, grey with alpha and RGBA; grey (0) and palette (3) have one sample and
// share the default.
int PngSamples(int colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// The checksum covers the type and the data, while the length counts the data only, so an empty
// chunk has length 0 and still a checksum.
std::string PngChunk(const std::string& type, const std::string& data)
{
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return Be32(static_cast<std::uint32_t>(data.size())) + body + Be32(crc);
}

std::string PngHeaderData(std::uint32_t width, std::uint32_t height, int bits, int colourType,
                          bool interlaced)
{
    // The two zero bytes are the compression and filter methods, for which PNG defines only 0.
    return Be32(width) + Be32(height) + static_cast<char>(bits) + static_cast<char>(colourType)
        + std::string(2, '\0') + static_cast<char>(interlaced ? 1 : 0);
}

std::string PngRawRows(const PngPicture& drawing)
{
    std::string raw;
    if (!drawing.interlaced) {
        for (std::uint32_t y = 0; y < drawing.height; ++y)
            raw += PackRow(drawing, y, 0, 1);
        return raw;
    }
    for (int pass = 0; pass < 7; ++pass) {
        // A pass without columns must add nothing; otherwise each of its rows would leave a lone
        // filter byte. A picture 4 pixels wide skips pass 1 this way. A pass without rows needs no
        // test, as its loop does not run.
        if (drawing.width <= kFirstColumn[pass])
            continue;
        for (std::uint32_t y = kFirstRow[pass]; y < drawing.height; y += kRowStep[pass])
            raw += PackRow(drawing, y, kFirstColumn[pass], kColumnStep[pass]);
    }
    return raw;
}

std::string ZlibCompress(const std::string& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 6)
        != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
}

std::string ZerosDeflated(std::uint64_t n)
{
    // After a full flush the compressor starts afresh: the same piece of zeros
    // gives the same bytes every time, so the stream is a piece repeated.
    constexpr std::size_t kPiece = 1u << 20;
    const std::string zeros(kPiece, '\0');
    z_stream stream{};
    if (deflateInit(&stream, 9) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    // Large enough for a whole piece plus the flush marker, so one deflate call per piece is
    // enough.
    std::string out(compressBound(kPiece) + 64, '\0');
    const auto flushed = [&](std::size_t size, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(size);
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, flush);
        return out.substr(0, out.size() - stream.avail_out);
    };
    std::string deflated = flushed(0, Z_FULL_FLUSH); // the two-byte header
    const std::string piece = flushed(kPiece, Z_FULL_FLUSH);
    // For 2.5 MiB of zeros the piece goes in twice, and the last call compresses the remaining
    // half.
    for (std::uint64_t i = 0; i < n / kPiece; ++i)
        deflated += piece;
    deflated += flushed(static_cast<std::size_t>(n % kPiece), Z_FINISH);
    deflateEnd(&stream);
    // The Adler-32 of n zeros: 1 in the low half, n in the high one (mod 65521).
    const std::uint32_t adler = static_cast<std::uint32_t>(n % 65521) << 16 | 1u;
    for (int i = 0; i < 4; ++i)
        deflated[deflated.size() - 4 + static_cast<std::size_t>(i)] =
            static_cast<char>(adler >> (24 - 8 * i));
    return deflated;
}

std::string PngBytes(const PngPicture& drawing)
{
    std::string bytes(kPngSignature, 8);
    bytes += PngChunk("IHDR", PngHeaderData(drawing.width, drawing.height, drawing.bits, drawing.colourType,
                                            drawing.interlaced));
    // The palette has to stand between the header and the image data, and is left out when there
    // are no entries.
    if (!drawing.palette.empty()) {
        std::string plte;
        for (const auto& entry : drawing.palette)
            plte += std::string(reinterpret_cast<const char*>(entry.data()), 3);
        bytes += PngChunk("PLTE", plte);
    }
    bytes += PngChunk("IDAT", ZlibCompress(PngRawRows(drawing)));
    bytes += PngChunk("IEND", "");
    return bytes;
}

} // namespace tavo::testing
