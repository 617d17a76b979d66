#include "measure/formats/bmp/bmp_count.h"

#include <algorithm>

#include "measure/formats/bmp/bmp_rle.h"
#include "measure/formats/bmp/bmp_rle_count.h"
#include "measure/formats/bmp/bmp_row_counter.h"
#include "measure/io/byte_source.h"
#include "measure/io/read_buffer.h"

namespace tavo::bmp {

namespace {

template <typename Tap>
std::uint64_t CountPlainRows(const ByteSource& source, const BmpLayout& layout,
                             const PassProgress& progress, Tap&& tap)
{
    const RowCounter counter(layout.format);
    ReadBuffer buffer;
    const std::uint64_t stride = layout.rowStride;
    const std::uint64_t rows = static_cast<std::uint64_t>(layout.height);
    const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    const std::uint64_t total = stride * rows;
    std::uint64_t black = 0;

    const std::uint64_t bits = static_cast<std::uint64_t>(layout.format.BitCount());
    if (stride <= ReadBuffer::kSize) {
        // Whole rows, as many as the buffer holds. Rows without padding (a
        // multiple of 32 bits) follow each other as one run of pixels.
        const bool unpadded = stride * 8 == width * bits;
        const std::uint64_t rowsPerChunk = ReadBuffer::kSize / stride;
        for (std::uint64_t row = 0; row < rows;) {
            const std::uint64_t n = std::min(rowsPerChunk, rows - row);
            source.ReadExactlyAt(layout.dataOffset + row * stride, buffer.Data(),
                               static_cast<std::size_t>(n * stride));
            if (unpadded) {
                black += counter.Count(buffer.Data(), n * width);
                tap(buffer.Data(), n * width);
            } else {
                for (std::uint64_t i = 0; i < n; ++i) {
                    black += counter.Count(buffer.Data() + i * stride, width);
                    tap(buffer.Data() + i * stride, width);
                }
            }
            row += n;
            progress(row * stride, total);
        }
        return black;
    }

    // Rows longer than the buffer, in pieces of whole pixels and whole bytes:
    // the buffer's size is a multiple of 12, so a piece of kSize bytes holds
    // whole 2-, 3- and 4-byte pixels, and whole bytes of 1-, 4- and 8-bit ones.
    const std::uint64_t piecePixels = ReadBuffer::kSize * 8 / bits;
    for (std::uint64_t row = 0; row < rows; ++row) {
        for (std::uint64_t x = 0; x < width; x += piecePixels) {
            const std::uint64_t pixels = std::min(piecePixels, width - x);
            const std::uint64_t bytes = (pixels * bits + 7) / 8;
            const std::uint64_t at = layout.dataOffset + row * stride + x * bits / 8;
            source.ReadExactlyAt(at, buffer.Data(), static_cast<std::size_t>(bytes));
            black += counter.Count(buffer.Data(), pixels);
            tap(buffer.Data(), pixels);
            progress(at + bytes - layout.dataOffset, total);
        }
    }
    return black;
}

// Counts straight from the runs: a run of n of one index is n or nothing.
class CountingSink {
public:
    CountingSink(const BmpLayout& layout, const PassProgress& progress, RunPass pass)
        : counter_(layout.format), fourBits_(layout.encoding == Encoding::Rle4),
          begin_(layout.dataOffset), total_(layout.dataEnd - layout.dataOffset),
          progress_(progress)
    {
        if (!fourBits_ && pass == RunPass::Fast)
            fast_ = Rle8CodeCounter::For(counter_);
        // All ones where an index (8 bits) or a pair of nibbles (4 bits) is
        // black, so that a run adds its count without a branch.
        for (unsigned byte = 0; byte < 256; ++byte) {
            const auto b = static_cast<std::uint8_t>(byte);
            highBlack_[byte] = counter_.NibbleIsBlack(byte >> 4) ? ~0u : 0u;
            lowBlack_[byte] = counter_.NibbleIsBlack(byte & 15) ? ~0u : 0u;
            if (!fourBits_)
                highBlack_[byte] = lowBlack_[byte] = counter_.BlackInByte(b) != 0 ? ~0u : 0u;
        }
    }

    void Fill(std::int32_t, std::int32_t, std::uint32_t count, std::uint8_t indices)
    {
        // The high nibble at the 1st, 3rd, ... pixel, the low one at the 2nd,
        // 4th, ...; with 8 bits both masks are the index's, and the halves add up.
        black_ += ((count + 1) / 2 & highBlack_[indices]) + (count / 2 & lowBlack_[indices]);
    }

    void Literal(std::int32_t, std::int32_t, const std::uint8_t* bytes, std::uint32_t count)
    {
        black_ += counter_.Count(bytes, count);
    }

    std::size_t Reach() const { return fast_ ? Rle8CodeCounter::kReach : 0; }

    const std::uint8_t* Codes(const std::uint8_t* code, const std::uint8_t* stop, std::int32_t& x,
                              std::int32_t width)
    {
        return fast_->Count(code, stop, x, width, black_);
    }

    // Told at every new row and between buffers of codes within a long row, it
    // passes the news on every 16 KiB of codes or so: often enough for the
    // column steps, without a call for every short row.
    void RowChanged(const RlePosition& at) { Passed(at); }

    void Passed(const RlePosition& at)
    {
        const std::uint64_t done = std::min(at.offset - begin_, total_);
        if (done - reported_ >= kReportEvery || done == total_) {
            reported_ = done;
            progress_(done, total_);
        }
    }

    std::uint64_t Black() const { return black_; }

private:
    const RowCounter counter_;
    std::optional<Rle8CodeCounter> fast_;
    const bool fourBits_;
    const std::uint64_t begin_;
    const std::uint64_t total_;
    const PassProgress& progress_;
    std::uint32_t highBlack_[256];
    std::uint32_t lowBlack_[256];
    std::uint64_t black_ = 0;
    static constexpr std::uint64_t kReportEvery = 16 * 1024;
    std::uint64_t reported_ = 0;
};

} // namespace

std::uint64_t CountRuns(const ByteSource& source, const BmpLayout& layout,
                        const PassProgress& progress, RunPass pass)
{
    ReadBuffer buffer;
    CountingSink sink(layout, progress, pass);
    DecodeRle(source, layout, buffer, {layout.dataOffset, 0, 0}, layout.height, sink);
    return sink.Black();
}

std::uint64_t CountBlackInBitmap(const ByteSource& source, const BmpLayout& layout,
                                 const PassProgress& progress)
{
    if (layout.width == 0 || layout.height == 0)
        return 0;
    if (layout.encoding == Encoding::Plain)
        return CountPlainRows(source, layout, progress, [](const std::uint8_t*, std::uint64_t) {});
    return CountRuns(source, layout, progress, RunPass::Fast);
}

std::uint64_t CountBlackInPlainRows(const ByteSource& source, const BmpLayout& layout,
                                    const PassProgress& progress, const PixelTap& tap)
{
    if (layout.width == 0 || layout.height == 0)
        return 0;
    return CountPlainRows(source, layout, progress, tap);
}

} // namespace tavo::bmp
