#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <spng.h>

#include "measure/errors/error.h"
#include "measure/pixels/packed_rows.h"

namespace tavo {
class ByteSource;
}

namespace tavo::png {

// The largest stored row the reader takes, and what libspng may keep of the
// chunks it reads. The chunks the pixels do not need (text, ICC profiles,
// EXIF, ...) never reach it: the stream passes them over unread.
inline constexpr std::uint64_t kMaxRowBytes = 4u << 20;
inline constexpr std::size_t kMaxChunkBytes = 4u << 20;
inline constexpr std::size_t kMaxChunkCache = 8u << 20;

// One pass through a PNG with libspng, its limits set before the first read,
// fed from the ByteSource through a small buffer.
class PngDecoder {
public:
    explicit PngDecoder(const ByteSource& file); // reads the header; throws Error
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    std::uint32_t Width() const { return header_.width; }
    std::uint32_t Height() const { return header_.height; }
    bool Interlaced() const { return header_.interlace_method != SPNG_INTERLACE_NONE; }
    PackedForm Form(); // reads the palette when there is one

    // The stored rows in order: NextRow says which image row (and Adam7 pass,
    // 0 when not interlaced) comes next, or false after the last; DecodeRow
    // then writes its pixels at their places in a row of RowBytes bytes.
    void Start();
    bool NextRow(std::uint32_t& y, int& pass);
    void DecodeRow(std::uint8_t* row, std::size_t length);
    // Reads on past the last row's chunk, checking its checksum and the chunks
    // after it: a file cut before its closing chunk is damaged.
    void Finish();

    [[noreturn]] void Fail(int code) const;

    // The file as libspng reads it: its bytes in order, less the ancillary
    // chunks the pixels do not need (all but tRNS).
    struct Stream {
        const ByteSource* file = nullptr;
        std::uint64_t position = 0;  // the file offset of the next byte handed on
        std::uint64_t nextChunk = 8; // where the next chunk starts, after the signature
        std::uint64_t bufferAt = 0;  // the file offset of the buffer's first byte
        std::size_t buffered = 0;
        std::unique_ptr<std::uint8_t[]> buffer;
        std::optional<Error> readFailure;
        bool endReached = false; // libspng asked for bytes past the end
    };

private:
    Stream stream_;
    spng_ctx* context_ = nullptr;
    spng_ihdr header_{};
    bool finished_ = false;
};

} // namespace tavo::png
