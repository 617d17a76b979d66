#include "measure/formats/bmp/bmp_region.h"

#include <algorithm>
#include <array>
#include <vector>

#include "measure/formats/bmp/bmp_rle.h"
#include "measure/formats/bmp/bmp_rows.h"
#include "measure/io/byte_source.h"
#include "measure/io/read_buffer.h"

namespace tavo::bmp {

namespace {

// The most pixels of a plain row decoded at once: 256 KiB of colours.
constexpr std::uint64_t kPiecePixels = 64 * 1024;

void DecodePlainRegion(const ByteSource& source, const BmpLayout& layout, const Region& region,
                       SpanSink& sink)
{
    const std::uint64_t bits = static_cast<std::uint64_t>(layout.format.BitCount());
    // Pieces start on a whole byte: 8 pixels of 1 bit, 2 of 4 bits, else 1.
    const std::uint64_t perByte = bits < 8 ? 8 / bits : 1;
    const std::uint64_t right = static_cast<std::uint64_t>(region.left) + region.width;
    const std::uint64_t start = static_cast<std::uint64_t>(region.left) / perByte * perByte;
    // Whole bytes, within the read buffer, and a multiple of perByte.
    const std::uint64_t piecePixels = std::min(kPiecePixels, ReadBuffer::kSize * 8 / bits);
    ReadBuffer buffer;
    std::vector<std::uint32_t> colours(
        static_cast<std::size_t>(std::min(piecePixels, right - start)));

    // The region's rows in stored order, which is also the order of the file.
    const std::int64_t height = layout.height;
    const std::int64_t firstStored =
        layout.topDown ? region.top : height - region.top - region.height;
    for (std::int64_t stored = firstStored; stored < firstStored + region.height; ++stored) {
        const auto y = static_cast<std::int32_t>(layout.topDown ? stored : height - 1 - stored);
        const std::uint64_t rowStart =
            layout.dataOffset + static_cast<std::uint64_t>(stored) * layout.rowStride;
        for (std::uint64_t x = start; x < right; x += piecePixels) {
            const std::uint64_t pixels = std::min(piecePixels, right - x);
            const std::uint64_t bytes = (pixels * bits + 7) / 8;
            source.ReadExactlyAt(rowStart + x * bits / 8, buffer.Data(),
                               static_cast<std::size_t>(bytes));
            DecodePlainPixels(layout.format, buffer.Data(), pixels, colours.data());
            const auto left = static_cast<std::uint64_t>(region.left);
            const std::uint64_t skip = x < left ? left - x : 0;
            sink.Colours(static_cast<std::int32_t>(x + skip), y,
                         std::span<const std::uint32_t>(colours.data() + skip, pixels - skip));
        }
    }
}

// Passes on the codes' pixels that fall inside the region.
class RegionPainter {
public:
    RegionPainter(const BmpLayout& layout, const Region& region, SpanSink& sink)
        : format_(layout.format), fourBits_(layout.encoding == Encoding::Rle4),
          height_(layout.height), left_(region.left),
          right_(std::int64_t{region.left} + region.width),
          lowestStored_(std::int64_t{layout.height} - region.top - region.height),
          highestStored_(std::int64_t{layout.height} - 1 - region.top), sink_(sink)
    {
    }

    // The stored row past the region's top: nothing after it is needed.
    std::int32_t StopRow() const { return static_cast<std::int32_t>(highestStored_ + 1); }

    void Fill(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint8_t indices)
    {
        std::int64_t from = 0;
        std::int64_t to = 0;
        if (!Clip(x, y, count, from, to))
            return;
        if (!fourBits_) {
            PassRun(from, to, y, format_.IndexColour(indices));
            return;
        }
        // 4 bits: the high nibble at the run's 1st, 3rd, ... pixel, the low one between.
        const std::uint32_t high = format_.IndexColour(indices >> 4);
        const std::uint32_t low = format_.IndexColour(indices & 15);
        if (high == low) {
            PassRun(from, to, y, high);
            return;
        }
        for (std::int64_t i = from; i < to; ++i)
            piece_[static_cast<std::size_t>(i - from)] = (i - x) % 2 == 0 ? high : low;
        Pass(from, to, y);
    }

    void Literal(std::int32_t x, std::int32_t y, const std::uint8_t* bytes, std::uint32_t count)
    {
        std::int64_t from = 0;
        std::int64_t to = 0;
        if (!Clip(x, y, count, from, to))
            return;
        for (std::int64_t i = from; i < to; ++i) {
            const auto k = static_cast<std::size_t>(i - x);
            const unsigned index = !fourBits_ ? bytes[k]
                : k % 2 == 0                  ? bytes[k / 2] >> 4
                                              : bytes[k / 2] & 15;
            piece_[static_cast<std::size_t>(i - from)] = format_.IndexColour(index);
        }
        Pass(from, to, y);
    }

    void RowChanged(const RlePosition&) {}

private:
    // The part [from, to) of count pixels from x on that lies in the region;
    // false when none does. A code never writes more than 255 pixels.
    bool Clip(std::int32_t x, std::int32_t y, std::uint32_t count, std::int64_t& from,
              std::int64_t& to) const
    {
        if (y < lowestStored_ || y > highestStored_)
            return false;
        from = std::max<std::int64_t>(x, left_);
        to = std::min<std::int64_t>(std::int64_t{x} + count, right_);
        return from < to;
    }

    std::int32_t Shown(std::int32_t storedRow) const { return height_ - 1 - storedRow; }

    void PassRun(std::int64_t from, std::int64_t to, std::int32_t y, std::uint32_t colour)
    {
        sink_.Run(static_cast<std::int32_t>(from), Shown(y), static_cast<std::uint32_t>(to - from),
                  colour);
    }

    void Pass(std::int64_t from, std::int64_t to, std::int32_t y)
    {
        const auto count = static_cast<std::size_t>(to - from);
        sink_.Colours(static_cast<std::int32_t>(from), Shown(y),
                      std::span<const std::uint32_t>(piece_.data(), count));
    }

    const PixelFormat& format_;
    const bool fourBits_;
    const std::int32_t height_;
    const std::int64_t left_;
    const std::int64_t right_;
    const std::int64_t lowestStored_;
    const std::int64_t highestStored_;
    SpanSink& sink_;
    std::array<std::uint32_t, 256> piece_{};
};

} // namespace

void DecodeRegion(const ByteSource& source, const BmpLayout& layout, const Region& region,
                  SpanSink& sink)
{
    if (region.width <= 0 || region.height <= 0)
        return;
    if (layout.encoding == Encoding::Plain) {
        DecodePlainRegion(source, layout, region, sink);
        return;
    }
    // The codes run bottom up from the first stored row: those below the
    // region are decoded and dropped, those above its top are never read.
    DecodeRegionFrom(source, layout, {layout.dataOffset, 0, 0}, region, sink);
}

void DecodeRegionFrom(const ByteSource& source, const BmpLayout& layout, const RlePosition& start,
                      const Region& region, SpanSink& sink)
{
    if (region.width <= 0 || region.height <= 0)
        return;
    ReadBuffer buffer;
    RegionPainter painter(layout, region, sink);
    DecodeRle(source, layout, buffer, start, painter.StopRow(), painter);
}

} // namespace tavo::bmp
