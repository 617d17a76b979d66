#include "bmp_rle.h"

#include "error.h"
#include "sheet_file.h"
#include "sheet_messages.h"

namespace tavo::bmp {

namespace {

// The codes, two bytes each: a count > 0 and the indices to repeat, or 0 and
// one of these escapes.
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2; // then two bytes: right, up (in stored rows)
// Escapes of 3 and more are literals: that many indices, padded to 16 bits.

[[noreturn]] void Damaged()
{
    throw Error(messages::kBitmapNotValid);
}

class RleDecoder {
public:
    RleDecoder(const SheetFile& file, const BmpLayout& layout, ReadBuffer& buffer,
               RlePosition from, RleSink& sink)
        : input_(file, from.offset, layout.dataEnd, buffer), sink_(sink),
          width_(layout.width), height_(layout.height), fourBits_(layout.encoding == Encoding::Rle4),
          x_(from.x), y_(from.y)
    {
    }

    void Run(std::int32_t stopRow)
    {
        while (y_ < stopRow) {
            if (input_.Ensure(2) < 2) {
                EndOfData();
                return;
            }
            const std::uint8_t count = input_.Data()[0];
            const std::uint8_t value = input_.Data()[1];
            input_.Skip(2);
            if (count > 0) {
                Fill(count, value);
            } else if (value == kEndOfLine) {
                EndOfLine();
            } else if (value == kEndOfBitmap) {
                return;
            } else if (value == kDelta) {
                Delta();
            } else {
                Literal(value);
            }
        }
    }

private:
    // Room left in the current row for n pixels; none past the image.
    void CheckRoom(std::uint32_t n) const
    {
        if (y_ >= height_ || n > static_cast<std::uint32_t>(width_ - x_))
            Damaged();
    }

    void Fill(std::uint32_t count, std::uint8_t indices)
    {
        CheckRoom(count);
        sink_.Fill(x_, y_, count, indices);
        x_ += static_cast<std::int32_t>(count);
    }

    void Literal(std::uint32_t count)
    {
        CheckRoom(count);
        const std::size_t bytes = fourBits_ ? (count + 1) / 2 : count;
        const std::size_t padded = bytes + (bytes & 1);
        // A missing pad byte at the very end of the data is harmless.
        const std::size_t got = input_.Ensure(padded);
        if (got < bytes)
            Damaged();
        sink_.Literal(x_, y_, input_.Data(), count);
        input_.Skip(got);
        x_ += static_cast<std::int32_t>(count);
    }

    void EndOfLine()
    {
        x_ = 0; // y_ < stopRow <= height_: the pass ends when it reaches the stop row
        ++y_;
        sink_.RowChanged({input_.Offset(), x_, y_});
    }

    void Delta()
    {
        if (input_.Ensure(2) < 2)
            Damaged();
        const std::int32_t right = input_.Data()[0];
        const std::int32_t up = input_.Data()[1];
        input_.Skip(2);
        if (right > width_ - x_ || up > height_ - y_)
            Damaged();
        x_ += right;
        y_ += up;
        if (up > 0)
            sink_.RowChanged({input_.Offset(), x_, y_});
    }

    // Data may end without an end-of-bitmap code, but only once every row is done.
    void EndOfData() const
    {
        const bool lastRowDone = y_ == height_ - 1 && x_ == width_;
        if (y_ < height_ && !lastRowDone)
            Damaged();
    }

    SequentialReader input_;
    RleSink& sink_;
    const std::int32_t width_;
    const std::int32_t height_;
    const bool fourBits_;
    std::int32_t x_;
    std::int32_t y_;
};

} // namespace

void DecodeRle(const SheetFile& file, const BmpLayout& layout, ReadBuffer& buffer,
               RlePosition from, std::int32_t stopRow, RleSink& sink)
{
    RleDecoder(file, layout, buffer, from, sink).Run(stopRow);
}

} // namespace tavo::bmp
