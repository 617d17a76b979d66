#include "bmp_count.h"

#include <algorithm>

#include "bmp_rle.h"
#include "bmp_row_counter.h"
#include "sheet_file.h"

namespace tavo::bmp {

namespace {

std::uint64_t CountPlainRows(const SheetFile& file, const BmpLayout& layout,
                             const PassProgress& progress)
{
    const RowCounter counter(layout.format);
    ReadBuffer buffer;
    const std::uint64_t stride = layout.rowStride;
    const std::uint64_t rows = static_cast<std::uint64_t>(layout.height);
    const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    const std::uint64_t total = stride * rows;
    std::uint64_t written = 0;

    if (stride <= ReadBuffer::kSize) {
        // Whole rows, as many as the buffer holds.
        const std::uint64_t rowsPerChunk = ReadBuffer::kSize / stride;
        for (std::uint64_t row = 0; row < rows;) {
            const std::uint64_t n = std::min(rowsPerChunk, rows - row);
            file.ReadExactlyAt(layout.dataOffset + row * stride, buffer.Data(),
                               static_cast<std::size_t>(n * stride));
            for (std::uint64_t i = 0; i < n; ++i)
                written += counter.Count(buffer.Data() + i * stride, width);
            row += n;
            progress(row * stride, total);
        }
        return written;
    }

    // Rows longer than the buffer, in pieces of whole pixels and whole bytes:
    // the buffer's size is a multiple of 12, so a piece of kSize bytes holds
    // whole 2-, 3- and 4-byte pixels, and whole bytes of 1-, 4- and 8-bit ones.
    const std::uint64_t bits = static_cast<std::uint64_t>(layout.format.BitCount());
    const std::uint64_t piecePixels = ReadBuffer::kSize * 8 / bits;
    for (std::uint64_t row = 0; row < rows; ++row) {
        for (std::uint64_t x = 0; x < width; x += piecePixels) {
            const std::uint64_t pixels = std::min(piecePixels, width - x);
            const std::uint64_t bytes = (pixels * bits + 7) / 8;
            const std::uint64_t at = layout.dataOffset + row * stride + x * bits / 8;
            file.ReadExactlyAt(at, buffer.Data(), static_cast<std::size_t>(bytes));
            written += counter.Count(buffer.Data(), pixels);
            progress(at + bytes - layout.dataOffset, total);
        }
    }
    return written;
}

// Counts straight from the runs: a run of n of one index is n or nothing.
class CountingSink final : public RleSink {
public:
    CountingSink(const BmpLayout& layout, const PassProgress& progress)
        : counter_(layout.format), fourBits_(layout.encoding == Encoding::Rle4),
          begin_(layout.dataOffset), total_(layout.dataEnd - layout.dataOffset),
          progress_(progress)
    {
    }

    void Fill(std::int32_t, std::int32_t, std::uint32_t count, std::uint8_t indices) override
    {
        if (!fourBits_) {
            written_ += counter_.WrittenInByte(indices) != 0 ? count : 0;
            return;
        }
        // High nibble at the 1st, 3rd, ... pixel, low nibble at the 2nd, 4th, ...
        written_ += (counter_.NibbleIsWritten(indices >> 4) ? (count + 1) / 2 : 0)
            + (counter_.NibbleIsWritten(indices & 15) ? count / 2 : 0);
    }

    void Literal(std::int32_t, std::int32_t, const std::uint8_t* bytes,
                 std::uint32_t count) override
    {
        written_ += counter_.Count(bytes, count);
    }

    void RowChanged(const RlePosition& at) override
    {
        progress_(std::min(at.offset - begin_, total_), total_);
    }

    std::uint64_t Written() const { return written_; }

private:
    const RowCounter counter_;
    const bool fourBits_;
    const std::uint64_t begin_;
    const std::uint64_t total_;
    const PassProgress& progress_;
    std::uint64_t written_ = 0;
};

std::uint64_t CountRuns(const SheetFile& file, const BmpLayout& layout,
                        const PassProgress& progress)
{
    ReadBuffer buffer;
    CountingSink sink(layout, progress);
    DecodeRle(file, layout, buffer, {layout.dataOffset, 0, 0}, layout.height, sink);
    return sink.Written();
}

} // namespace

std::uint64_t CountWrittenInBitmap(const SheetFile& file, const BmpLayout& layout,
                                   const PassProgress& progress)
{
    if (layout.height == 0)
        return 0;
    if (layout.encoding == Encoding::Plain)
        return CountPlainRows(file, layout, progress);
    return CountRuns(file, layout, progress);
}

} // namespace tavo::bmp
