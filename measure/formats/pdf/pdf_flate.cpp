/*
 * Inflates an image's Flate data with zlib, undoes its predictor and passes the bytes to a
 * RowCutter, which serves the caller's sink. PipeCoded pushes the coded bytes in chunks of any
 * length; the zlib stream and the Unpredictor keep their state between chunks, so neither a code
 * nor a row has to end where a chunk does. A false from the cutter travels back through Take to
 * stop the piping. ReadFlateParameters has to check the parameters first, since buffer sizes and
 * sample arithmetic rest on its limits.
 */
#include "measure/formats/pdf/pdf_flate.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <zlib.h>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_document.h"
#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_row_cutter.h"

namespace tavo::pdf {

namespace {

// Undoes the predictor a row at a time and hands the bytes on.
class Unpredictor {
public:
    // Rows are padded to whole bytes: 10 columns of 3 colours at 1 bit are 30 bits, so (30 + 7) /
    // 8 = 4 bytes, or 5 stored with a PNG row type. Pixels smaller than a byte use a distance of 1
    // byte, as PNG filters do.
    Unpredictor(const FlateParameters& p, RowCutter& cutter)
        : p_(p), cutter_(cutter),
          rowBytes_(static_cast<std::size_t>((p.columns * p.colours * p.bits + 7) / 8)),
          pixelBytes_(static_cast<std::size_t>(std::max<long long>(1, p.colours * p.bits / 8))),
          stored_(rowBytes_ + (p.predictor >= 10 ? 1 : 0)), row_(stored_), previous_(rowBytes_, 0)
    {
    }

    // Returns false once the cutter wants no more. A row still incomplete when the call ends waits
    // in row_ for the next chunk and is not handed on before it is full.
    bool Take(const std::uint8_t* data, std::size_t length)
    {
        if (p_.predictor == 1)
            return cutter_.Take(data, length);
        while (length > 0) {
            const std::size_t n = std::min(length, stored_ - filled_);
            std::copy_n(data, n, row_.begin() + static_cast<std::ptrdiff_t>(filled_));
            filled_ += n;
            data += n;
            length -= n;
            if (filled_ < stored_)
                return true;
            filled_ = 0;
            if (!(p_.predictor == 2 ? TiffRow() : PngRow()))
                return false;
        }
        return true;
    }

private:
    // The row's own first byte picks the filter, whichever predictor from 10 to 15 was declared.
    // Decoding is in place and must run left to right, because row[i - bpp] has to be decoded
    // already.
    bool PngRow()
    {
        std::uint8_t* row = row_.data() + 1;
        const std::uint8_t* up = previous_.data();
        const std::size_t bpp = pixelBytes_;
        switch (row_[0]) {
        case 0:
            break;
        case 1:
            for (std::size_t i = bpp; i < rowBytes_; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            break;
        case 2:
            for (std::size_t i = 0; i < rowBytes_; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + up[i]);
            break;
        case 3:
            for (std::size_t i = 0; i < rowBytes_; ++i) {
                // Left and up are added as wider integers, so the ninth bit survives the halving:
                // 200 and 101 give 150. Only the final sum wraps to a byte.
                const unsigned left = i >= bpp ? row[i - bpp] : 0;
                row[i] = static_cast<std::uint8_t>(row[i] + (left + up[i]) / 2);
            }
            break;
        case 4:
            for (std::size_t i = 0; i < rowBytes_; ++i) {
                const int a = i >= bpp ? row[i - bpp] : 0;
                const int b = up[i];
                const int c = i >= bpp ? up[i - bpp] : 0;
                // Paeth's distances with the estimate a + b - c already substituted. For a = 10, b
                // = 20, c = 12 they are 8, 2 and 6, so b is added; ties go to a, then b.
                const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                row[i] = static_cast<std::uint8_t>(row[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            break;
        default:
            throw Error(NotValid("PNG predictor of row type " + std::to_string(row_[0])));
        }
        // Kept without the type byte, as the `up` of the next row. The first row sees the zeros
        // previous_ was made with.
        std::copy_n(row, rowBytes_, previous_.begin());
        return cutter_.Take(row, rowBytes_);
    }

    // Each sample the difference from the same component of the pixel before.
    bool TiffRow()
    {
        std::uint8_t* row = row_.data();
        const auto colours = static_cast<std::size_t>(p_.colours);
        const auto samples = static_cast<std::size_t>(p_.columns) * colours;
        if (p_.bits == 8) {
            for (std::size_t i = colours; i < samples; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - colours]);
        } else if (p_.bits == 16) {
            for (std::size_t i = colours; i < samples; ++i) {
                // Samples are big-endian, and the carry has to cross from the low byte to the
                // high: 0x01FF + 0x0001 is stored as 02 00. A carry out of 16 bits is dropped.
                const unsigned sum = (row[2 * i] << 8 | row[2 * i + 1])
                    + (row[2 * (i - colours)] << 8 | row[2 * (i - colours) + 1]);
                row[2 * i] = static_cast<std::uint8_t>(sum >> 8);
                row[2 * i + 1] = static_cast<std::uint8_t>(sum);
            }
        } else {
            const auto bits = static_cast<unsigned>(p_.bits);
            const unsigned mask = (1u << bits) - 1;
            // Finds a sample's byte and its shift from the low end, the first sample lying in the
            // highest bits: at 2 bits, sample 5 starts at bit 10, so byte 1, shift 4.
            const auto at = [&](std::size_t i) {
                const std::size_t bit = i * bits;
                return std::pair{bit / 8, 8 - bits - static_cast<unsigned>(bit % 8)};
            };
            for (std::size_t i = colours; i < samples; ++i) {
                const auto [byte, shift] = at(i);
                const auto [leftByte, leftShift] = at(i - colours);
                // The shifted bytes still hold neighbouring samples above the wanted one; the mask
                // removes them together with the carry.
                const unsigned sum = ((row[byte] >> shift) + (row[leftByte] >> leftShift)) & mask;
                row[byte] = static_cast<std::uint8_t>((row[byte] & ~(mask << shift)) | sum << shift);
            }
        }
        return cutter_.Take(row, rowBytes_);
    }

    const FlateParameters p_;
    RowCutter& cutter_;
    // The constructor sizes each of these from the ones before, so the order of declaration must
    // stay rowBytes_, stored_, then the vectors.
    const std::size_t rowBytes_;
    const std::size_t pixelBytes_;
    const std::size_t stored_; // a PNG row begins with its type
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> previous_;
    std::size_t filled_ = 0;
};

// Ties zlib's state to a scope, so that it is released when an Error is thrown midway. Copying is
// barred because two objects would end the same state.
struct Inflater {
    z_stream stream{};
    Inflater()
    {
        if (inflateInit(&stream) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
};

// A missing key, a value that is not an integer and parameters that are no dictionary all yield
// the fallback.
long long Integer(QPDFObjectHandle parameters, const char* key, long long fallback)
{
    QPDFObjectHandle value = parameters.isDictionary() ? parameters.getKey(key) : QPDFObjectHandle();
    return value.isInteger() ? value.getIntValue() : fallback;
}

} // namespace

FlateParameters ReadFlateParameters(QPDFObjectHandle parameters)
{
    FlateParameters p;
    p.predictor = Integer(parameters, "/Predictor", 1);
    if (p.predictor == 1)
        return p;
    p.colours = Integer(parameters, "/Colors", 1);
    p.bits = Integer(parameters, "/BitsPerComponent", 8);
    p.columns = Integer(parameters, "/Columns", 1);
    if (p.predictor != 2 && (p.predictor < 10 || p.predictor > 15))
        throw Error(NotValid("Flate predictor " + std::to_string(p.predictor)));
    // The ranges are tested before the product, which therefore stays below 2^40 and cannot
    // overflow. The row limit is in bytes, hence the 8.
    if (p.colours < 1 || p.colours > 32
        || (p.bits != 1 && p.bits != 2 && p.bits != 4 && p.bits != 8 && p.bits != 16)
        || p.columns < 1 || p.columns > INT32_MAX
        || static_cast<std::uint64_t>(p.columns * p.colours * p.bits) > kMaxRowBytes * 8)
        throw Error(NotValid("Flate predictor rows of " + std::to_string(p.columns) + " columns, "
                             + std::to_string(p.colours) + " colours, "
                             + std::to_string(p.bits) + " bits"));
    return p;
}

void ReadFlateRows(PdfDocument& document, const PdfImage& image, const RowSink& sink)
{
    RowCutter cutter(image, sink);
    Unpredictor unpredictor(image.flate, cutter);
    Inflater inflater;
    z_stream& z = inflater.stream;
    constexpr std::size_t kOut = 64u << 10;
    const auto out = std::make_unique_for_overwrite<std::uint8_t[]>(kOut);
    bool ended = false;   // Flate's own end, its checksum read
    bool enough = false;  // no more bytes wanted
    PipeCoded(document, image, [&](const unsigned char* data, std::size_t length) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(length);
        do {
            z.next_out = out.get();
            z.avail_out = kOut;
            const int status = inflate(&z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible, as when the previous round
            // filled the output exactly and no input is left; the next chunk carries on.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                throw Error(NotValid(std::string("Flate data: ")
                                     + (z.msg != nullptr ? z.msg : "damaged")));
            // Output is handed on before the end is looked at, since the call that returns
            // Z_STREAM_END may also deliver the last bytes.
            if (!unpredictor.Take(out.get(), kOut - z.avail_out)) {
                enough = true;
                return false;
            }
            if (status == Z_STREAM_END) {
                ended = true;
                return false;
            }
        } while (z.avail_in > 0 || z.avail_out == 0);
        return true;
    });
    // When the cutter has stopped early, the rest of the data is not inflated, so a missing end is
    // no error here.
    if (enough)
        return;
    cutter.Finish();
    if (!ended)
        throw Error(NotValid("Flate data ends before its end"));
}

} // namespace tavo::pdf
