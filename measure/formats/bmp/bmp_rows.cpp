#include "measure/formats/bmp/bmp_rows.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "measure/formats/bmp/bmp_region.h"
#include "measure/formats/bmp/bmp_rle.h"
#include "measure/io/byte_source.h"
#include "measure/io/read_buffer.h"

namespace tavo::bmp {

namespace {

// 24- or 32-bit values read little-endian; with whole-byte channels in the
// usual places (kPlain) their low 24 bits are the colour as they stand.
template <int kBytes, bool kPlain>
void DirectPixels(const PixelFormat& format, const std::uint8_t* bytes, std::uint64_t pixels,
                  std::uint32_t* colours)
{
    for (std::uint64_t i = 0; i < pixels; ++i) {
        const std::uint8_t* at = bytes + kBytes * i;
        std::uint32_t value = at[0] | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16;
        if constexpr (kBytes == 4)
            value |= std::uint32_t{at[3]} << 24;
        colours[i] = kPlain ? value & 0xFFFFFF : format.ValueColour(value);
    }
}

} // namespace

void DecodePlainPixels(const PixelFormat& format, const std::uint8_t* bytes,
                       std::uint64_t pixels, std::uint32_t* colours)
{
    switch (format.BitCount()) {
    case 1:
        for (std::uint64_t i = 0; i < pixels; ++i)
            colours[i] = format.IndexColour((bytes[i / 8] >> (7 - i % 8)) & 1);
        break;
    case 4:
        for (std::uint64_t i = 0; i < pixels; ++i)
            colours[i] = format.IndexColour(i % 2 == 0 ? bytes[i / 2] >> 4 : bytes[i / 2] & 15);
        break;
    case 8:
        for (std::uint64_t i = 0; i < pixels; ++i)
            colours[i] = format.IndexColour(bytes[i]);
        break;
    case 16:
        for (std::uint64_t i = 0; i < pixels; ++i)
            colours[i] = format.ValueColour(bytes[2 * i] | std::uint32_t{bytes[2 * i + 1]} << 8);
        break;
    case 24:
        if (format.IsPlainRgb()) // as nearly every scanner writes them
            DirectPixels<3, true>(format, bytes, pixels, colours);
        else
            DirectPixels<3, false>(format, bytes, pixels, colours);
        break;
    default:
        if (format.IsPlainRgb())
            DirectPixels<4, true>(format, bytes, pixels, colours);
        else
            DirectPixels<4, false>(format, bytes, pixels, colours);
        break;
    }
}

namespace {

// A region's stretches painted into rows of colours: the region's rows, each
// `width` pixels from column 0, the region's top row first.
class RowsPainter final : public SpanSink {
public:
    RowsPainter(std::int32_t top, std::size_t width, std::vector<std::uint32_t>& colours)
        : top_(top), width_(width), colours_(colours)
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        std::fill_n(At(x, y), count, colour);
    }

    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        std::copy(colours.begin(), colours.end(), At(x, y));
    }

private:
    std::uint32_t* At(std::int32_t x, std::int32_t y)
    {
        return colours_.data() + static_cast<std::size_t>(y - top_) * width_
            + static_cast<std::size_t>(x);
    }

    const std::int32_t top_;
    const std::size_t width_;
    std::vector<std::uint32_t>& colours_;
};

// Plain rows: each row decoded into its colours as the region decoder
// decodes them, but in place (a region would hand its pieces over once more).
void DecodePlainRows(const ByteSource& file, const BmpLayout& layout, const RowVisitor& visit)
{
    const std::uint64_t width = static_cast<std::uint64_t>(layout.width);
    const std::uint64_t bits = static_cast<std::uint64_t>(layout.format.BitCount());
    const std::uint64_t piecePixels = ReadBuffer::kSize * 8 / bits; // as in the count
    ReadBuffer buffer;
    std::vector<std::uint32_t> colours(width);
    for (std::int32_t y = 0; y < layout.height; ++y) {
        const std::int32_t stored = layout.topDown ? y : layout.height - 1 - y;
        const std::uint64_t rowStart =
            layout.dataOffset + static_cast<std::uint64_t>(stored) * layout.rowStride;
        for (std::uint64_t x = 0; x < width; x += piecePixels) {
            const std::uint64_t pixels = std::min(piecePixels, width - x);
            const std::uint64_t bytes = (pixels * bits + 7) / 8;
            file.ReadExactlyAt(rowStart + x * bits / 8, buffer.Data(), static_cast<std::size_t>(bytes));
            DecodePlainPixels(layout.format, buffer.Data(), pixels, colours.data() + x);
        }
        visit(y, colours);
    }
}

// First pass over the codes: checks them all and marks where each block of
// stored rows begins, so that the second pass can decode the blocks top first.
class BlockMarks {
public:
    BlockMarks(std::int32_t rowsPerBlock, std::size_t blocks, RlePosition start)
        : rowsPerBlock_(rowsPerBlock), marks_(blocks)
    {
        marks_[0] = start;
    }

    void Fill(std::int32_t, std::int32_t, std::uint32_t, std::uint8_t) {}
    void Literal(std::int32_t, std::int32_t, const std::uint8_t*, std::uint32_t) {}

    void RowChanged(const RlePosition& at)
    {
        // Every block that begins at or before the new row and has no mark yet
        // begins here (a delta may jump over whole blocks).
        while (next_ < marks_.size()
               && static_cast<std::int64_t>(next_) * rowsPerBlock_ <= at.y) {
            marks_[next_] = at;
            ++next_;
        }
    }

    // No mark: the codes ended before the block; it holds no set pixel.
    const std::optional<RlePosition>& Mark(std::size_t block) const { return marks_[block]; }

private:
    const std::int32_t rowsPerBlock_;
    std::vector<std::optional<RlePosition>> marks_;
    std::size_t next_ = 1;
};

// Coded rows: the codes run bottom up, so a first pass marks where each block
// of stored rows begins, and each block (the top one first) is then a region
// decoded from its mark.
void DecodeCodedRows(const ByteSource& file, const BmpLayout& layout, const RowVisitor& visit)
{
    constexpr std::int64_t kBlockPixels = 256 * 1024; // 1 MiB of colours
    const std::int32_t rowsPerBlock = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(kBlockPixels / layout.width, 1, layout.height));
    const std::size_t blocks =
        static_cast<std::size_t>((layout.height + std::int64_t{rowsPerBlock} - 1) / rowsPerBlock);
    BlockMarks marks(rowsPerBlock, blocks, {layout.dataOffset, 0, 0});
    {
        ReadBuffer buffer; // given back before the blocks' regions take it
        DecodeRle(file, layout, buffer, {layout.dataOffset, 0, 0}, layout.height, marks);
    }

    const auto width = static_cast<std::size_t>(layout.width);
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(rowsPerBlock) * width);
    for (std::size_t block = blocks; block-- > 0;) {
        const std::int32_t first = static_cast<std::int32_t>(block) * rowsPerBlock;
        // first + rowsPerBlock may pass 2^31 - 1 in the last block of a tall sheet.
        const auto end = static_cast<std::int32_t>(
            std::min<std::int64_t>(layout.height, std::int64_t{first} + rowsPerBlock));
        // The block's stored rows first .. end - 1, shown from top on.
        const std::int32_t top = layout.height - end;
        std::fill(colours.begin(), colours.end(), kNeverSet);
        if (const auto& mark = marks.Mark(block)) {
            RowsPainter painter(top, width, colours);
            DecodeRegionFrom(file, layout, *mark, Region{0, top, layout.width, end - first},
                             painter);
        }
        for (std::int32_t y = top; y < top + (end - first); ++y) {
            const std::uint32_t* row = colours.data() + static_cast<std::size_t>(y - top) * width;
            visit(y, std::span<const std::uint32_t>(row, width));
        }
    }
}

} // namespace

void DecodeRows(const ByteSource& file, const BmpLayout& layout, const RowVisitor& visit)
{
    if (layout.width == 0 || layout.height == 0)
        return;
    if (layout.encoding == Encoding::Plain)
        DecodePlainRows(file, layout, visit);
    else
        DecodeCodedRows(file, layout, visit);
}

} // namespace tavo::bmp
