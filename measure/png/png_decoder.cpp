/*
 * Decodes a PNG through libspng one row at a time, pulling its bytes from a ByteSource.
 * Construction opens the context and reads the header, after which Form says how the stored rows
 * are packed. Start comes next, then NextRow and DecodeRow in turn until NextRow returns false,
 * and Finish last. The callback ReadStream and the methods share stream_, so that Fail can report
 * a read error that libspng knows only as a code.
 */
#include "png/png_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "error.h"
#include "byte_source.h"
#include "error_messages.h"

namespace tavo::png {

namespace {

constexpr std::size_t kStreamBuffer = 64u << 10;

// libspng's reads, through the buffer. Never throws into libspng: a failed
// read is kept and reported as an I/O error.
int ReadStream(spng_ctx*, void* user, void* into, std::size_t length)
{
    auto* stream = static_cast<PngDecoder::Stream*>(user);
    auto* out = static_cast<std::uint8_t*>(into);
    const std::uint64_t size = stream->file->Size();
    while (length > 0) {
        // The bytes from begin to end are buffered but not yet handed out, and next is the file
        // offset of the following refill. A file of 100000 bytes is read as 65536 and then 34464
        // bytes; a request after that gets the end-of-file code.
        if (stream->begin == stream->end) {
            if (stream->next >= size)
                return SPNG_IO_EOF;
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(kStreamBuffer, size - stream->next));
            try {
                stream->file->ReadExactlyAt(stream->next, stream->buffer.get(), n);
            } catch (const Error& e) {
                stream->readFailure = e.what();
                return SPNG_IO_ERROR;
            }
            stream->next += n;
            stream->begin = 0;
            stream->end = n;
        }
        // A request may be larger than what is buffered, so the loop copies what is there and
        // refills until length is 0.
        const std::size_t n = std::min(length, stream->end - stream->begin);
        std::memcpy(out, stream->buffer.get() + stream->begin, n);
        stream->begin += n;
        out += n;
        length -= n;
    }
    return 0;
}

// The PLTE entries as colours; an entry is black exactly when it is (0, 0, 0).
std::vector<std::uint32_t> PaletteColours(const spng_plte& palette)
{
    std::vector<std::uint32_t> colours(palette.n_entries);
    for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
        const spng_plte_entry& entry = palette.entries[i];
        // Packed as 0xRRGGBB: the entry (255, 128, 0) becomes 0xFF8000.
        colours[i] = std::uint32_t{entry.red} << 16 | std::uint32_t{entry.green} << 8 | entry.blue;
    }
    return colours;
}

} // namespace

PngDecoder::PngDecoder(const ByteSource& file)
{
    stream_.file = &file;
    stream_.buffer = std::make_unique<std::uint8_t[]>(kStreamBuffer);
    // Every chunk's CRC-32 is still checked, the image data's included, so the
    // deflate stream's own checksum over the inflated rows adds nothing but time.
    context_ = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    if (context_ == nullptr)
        throw Error(messages::kBitmapNotValid);
    // Each step runs only while code is 0, so the first failure is the one reported. The limits
    // keep width and height within a signed 32-bit integer, as the reader's casts need.
    int code = spng_set_image_limits(context_, INT32_MAX, INT32_MAX);
    if (code == 0)
        code = spng_set_chunk_limits(context_, kMaxChunkBytes, kMaxChunkCache);
    if (code == 0)
        code = spng_set_png_stream(context_, ReadStream, &stream_);
    if (code == 0)
        code = spng_get_ihdr(context_, &header_);
    // The destructor does not run when a constructor throws, so the context is freed here first.
    if (code != 0) {
        const PngDecoder& self = *this;
        spng_ctx_free(context_);
        context_ = nullptr;
        self.Fail(code);
    }
}

PngDecoder::~PngDecoder()
{
    spng_ctx_free(context_);
}

PackedForm PngDecoder::Form()
{
    const int bits = header_.bit_depth;
    switch (header_.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        return PackedForm::Grey(bits, false, 1);
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return PackedForm::Grey(bits, false, 2);
    case SPNG_COLOR_TYPE_TRUECOLOR:
        return PackedForm::Rgb(bits, 3);
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return PackedForm::Rgb(bits, 4);
    default: { // indexed; libspng has checked the type against the depth
        spng_plte palette{};
        if (const int code = spng_get_plte(context_, &palette); code != 0)
            Fail(code);
        return PackedForm::Palette(bits, PaletteColours(palette));
    }
    }
}

void PngDecoder::Start()
{
    // SPNG_FMT_PNG keeps the samples as the file stores them, which is what Form describes.
    // Progressive decoding takes no output buffer here; DecodeRow supplies one for each row.
    if (const int code = spng_decode_image(context_, nullptr, 0, SPNG_FMT_PNG,
                                           SPNG_DECODE_PROGRESSIVE); code != 0)
        Fail(code);
}

// Sets y and pass only when it returns true.
bool PngDecoder::NextRow(std::uint32_t& y, int& pass)
{
    if (finished_)
        return false;
    spng_row_info info{};
    const int code = spng_get_row_info(context_, &info);
    if (code == SPNG_EOI)
        return false;
    if (code != 0)
        Fail(code);
    y = info.row_num;
    pass = info.pass;
    return true;
}

void PngDecoder::DecodeRow(std::uint8_t* row, std::size_t length)
{
    const int code = spng_decode_row(context_, row, length);
    if (code == SPNG_EOI)
        finished_ = true; // the last row, decoded
    else if (code != 0)
        Fail(code);
}

// Reads the chunks after the image data, so damage there is also an error.
void PngDecoder::Finish()
{
    if (const int code = spng_decode_chunks(context_); code != 0)
        Fail(code);
}

void PngDecoder::Fail(int code) const
{
    // A kept read failure comes first, because the code would only say that some read failed.
    if (!stream_.readFailure.empty())
        throw Error(stream_.readFailure);
    const std::string what = code == SPNG_IO_EOF ? "the data ends early" : spng_strerror(code);
    throw Error(std::string(messages::kBitmapNotValid) + " (" + what + ")");
}

} // namespace tavo::png
