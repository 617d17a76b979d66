#include "measure/formats/png/png_decoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/io/byte_source.h"

namespace tavo::png {

namespace {

constexpr std::size_t kStreamBuffer = 64u << 10;

// Copies n bytes from the file's offset `at` on through the buffer; false
// when the file does not hold them or its read fails (kept as readFailure).
bool Take(PngDecoder::Stream& stream, std::uint64_t at, std::uint8_t* out, std::size_t n)
{
    const std::uint64_t size = stream.file->Size();
    while (n > 0) {
        if (at < stream.bufferAt || at >= stream.bufferAt + stream.buffered) {
            if (at >= size)
                return false;
            const std::size_t fill =
                static_cast<std::size_t>(std::min<std::uint64_t>(kStreamBuffer, size - at));
            try {
                stream.file->ReadExactlyAt(at, stream.buffer.get(), fill);
            } catch (const Error& e) {
                stream.readFailure = e;
                stream.buffered = 0;
                return false;
            }
            stream.bufferAt = at;
            stream.buffered = fill;
        }
        const std::size_t offset = static_cast<std::size_t>(at - stream.bufferAt);
        const std::size_t part = std::min(n, stream.buffered - offset);
        std::memcpy(out, stream.buffer.get() + offset, part);
        out += part;
        at += part;
        n -= part;
    }
    return true;
}

// Whether a chunk of this type is passed over: ancillary (its first letter in
// lower case) and not the transparency, which decides colours.
bool PassedOver(const std::uint8_t* type)
{
    return (type[0] & 0x20) != 0 && std::memcmp(type, "tRNS", 4) != 0;
}

// libspng's reads, through the buffer, the chunks it need not see passed over.
// Never throws into libspng: a failed read is kept and reported as an I/O error.
int ReadStream(spng_ctx*, void* user, void* into, std::size_t length)
{
    auto* stream = static_cast<PngDecoder::Stream*>(user);
    auto* out = static_cast<std::uint8_t*>(into);
    const std::uint64_t size = stream->file->Size();
    while (length > 0) {
        if (stream->position == stream->nextChunk) {
            // A chunk starts: its length and type say whether it is handed on.
            std::uint8_t head[8];
            if (!Take(*stream, stream->position, head, sizeof head)) {
                if (stream->readFailure)
                    return SPNG_IO_ERROR;
                stream->nextChunk = UINT64_MAX; // a cut header: libspng finds the end
            } else {
                const std::uint64_t chunkLength = std::uint64_t{head[0]} << 24
                    | std::uint64_t{head[1]} << 16 | std::uint64_t{head[2]} << 8 | head[3];
                const std::uint64_t end = stream->position + 12 + chunkLength;
                if (PassedOver(head + 4)) {
                    stream->position = std::min(end, size);
                    stream->nextChunk = end;
                    continue;
                }
                stream->nextChunk = end;
            }
        }
        if (stream->position >= size) {
            stream->endReached = true;
            return SPNG_IO_EOF;
        }
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({length, stream->nextChunk - stream->position,
                                     size - stream->position}));
        if (!Take(*stream, stream->position, out, n))
            return SPNG_IO_ERROR; // the file shrank or its read failed
        stream->position += n;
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
        colours[i] = std::uint32_t{entry.red} << 16 | std::uint32_t{entry.green} << 8 | entry.blue;
    }
    return colours;
}

} // namespace

PngDecoder::PngDecoder(const ByteSource& file)
{
    stream_.file = &file;
    stream_.buffer = std::make_unique<std::uint8_t[]>(kStreamBuffer);
    // Every chunk's CRC-32 that libspng sees is still checked, the image data's
    // included, so the deflate stream's own checksum over the inflated rows adds
    // nothing but time.
    context_ = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
    if (context_ == nullptr)
        throw Error(messages::kBitmapNotValid);
    int code = spng_set_image_limits(context_, INT32_MAX, INT32_MAX);
    if (code == 0)
        code = spng_set_chunk_limits(context_, kMaxChunkBytes, kMaxChunkCache);
    if (code == 0)
        code = spng_set_png_stream(context_, ReadStream, &stream_);
    if (code == 0)
        code = spng_get_ihdr(context_, &header_);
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
    // A tRNS chunk names a colour that is clear, or gives palette entries alpha.
    spng_trns trns{};
    const bool hasTrns = spng_get_trns(context_, &trns) == 0;
    Transparency keyed;
    switch (header_.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
        keyed.keyed = hasTrns;
        keyed.key[0] = trns.gray;
        return PackedForm::Grey(bits, false, 1, keyed);
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
        return PackedForm::Grey(bits, false, 2, Transparency{.alphaAt = 1});
    case SPNG_COLOR_TYPE_TRUECOLOR:
        keyed.keyed = hasTrns;
        keyed.key[0] = trns.red;
        keyed.key[1] = trns.green;
        keyed.key[2] = trns.blue;
        return PackedForm::Rgb(bits, 3, keyed);
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
        return PackedForm::Rgb(bits, 4, Transparency{.alphaAt = 3});
    default: { // indexed; libspng has checked the type against the depth
        spng_plte palette{};
        if (const int code = spng_get_plte(context_, &palette); code != 0)
            Fail(code);
        std::vector<std::uint32_t> colours = PaletteColours(palette);
        for (std::uint32_t i = 0; hasTrns && i < trns.n_type3_entries && i < colours.size(); ++i)
            colours[i] = OverWhite8(colours[i], trns.type3_alpha[i]);
        return PackedForm::Palette(bits, std::move(colours));
    }
    }
}

void PngDecoder::Start()
{
    if (const int code = spng_decode_image(context_, nullptr, 0, SPNG_FMT_PNG,
                                           SPNG_DECODE_PROGRESSIVE); code != 0)
        Fail(code);
}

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

void PngDecoder::Finish()
{
    if (const int code = spng_decode_chunks(context_); code != 0)
        Fail(code);
}

void PngDecoder::Fail(int code) const
{
    if (stream_.readFailure)
        throw *stream_.readFailure;
    // libspng may meet the end reading ahead and fail only at its next call,
    // then for its state: the end is the reason either way.
    const std::string what =
        code == SPNG_IO_EOF || stream_.endReached ? "the data ends early" : spng_strerror(code);
    throw Error(messages::kBitmapNotValid, what);
}

} // namespace tavo::png
