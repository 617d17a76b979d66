#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>

#include "measure/formats/bmp/bmp_header.h"
#include "measure/io/read_buffer.h"

// The run-length decoder: a small state machine over two-byte codes, shared by
// the count and the viewer. It is a template over what receives the pixels so
// that the count's tight loop over runs is inlined.
namespace tavo::bmp {

// Where a run-length pass stands between two codes: the next code's offset in
// the source and the pixel it writes next. Rows are in stored order (row 0 is the
// bottom row); x == width means "at the end of the row".
struct RlePosition {
    std::uint64_t offset = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What receives the codes' pixels. Pixels it is never told about hold no colour.
// Every pixel it is told about lies inside the picture: what the codes put past
// a row's edge is cut off before it gets here.
// - Fill(x, y, count, indices): count (>= 1) pixels from (x, y) on. 8 bits: all
//   of index `indices`; 4 bits: its high nibble, its low nibble, the high one
//   again, and so on.
// - Literal(x, y, bytes, count): count (>= 1) pixels from (x, y) on, as stored:
//   one index per byte with 8 bits, two per byte (high nibble first) with 4 bits.
// - RowChanged(at): the pass moved to another row (end of line or delta).
// - Passed(at), if it has one: the pass moved on within a row, by at most a
//   buffer of codes since it was last told (a row may hold gigabytes of codes).
template <typename S>
concept RleSink = requires(S sink, std::int32_t x, std::int32_t y, std::uint32_t count,
                           std::uint8_t indices, const std::uint8_t* bytes, RlePosition at) {
    sink.Fill(x, y, count, indices);
    sink.Literal(x, y, bytes, count);
    sink.RowChanged(at);
};

// A receiver that can also take a stretch of codes at once (the count's fast
// way for 8-bit codes): Codes(code, stop, x, width) handles codes from `code`
// on while below stop, each with Reach() bytes of data from its start, cuts
// runs and literals at the row's edge as the decoder does, and returns where it
// stopped, in front of a code it leaves to the decoder.
template <typename S>
concept RleCodesSink = RleSink<S> && requires(S sink, const std::uint8_t* code, std::int32_t& x) {
    { sink.Reach() } -> std::same_as<std::size_t>;
    { sink.Codes(code, code, x, x) } -> std::same_as<const std::uint8_t*>;
};

namespace rle {

// The codes: a count > 0 and the indices to repeat, or 0 and one of these
// escapes. Escapes of 3 and more are literals: that many indices, padded to
// 16 bits.
inline constexpr std::uint8_t kEndOfLine = 0;
inline constexpr std::uint8_t kEndOfBitmap = 1;
inline constexpr std::uint8_t kDelta = 2; // then two bytes: right, up (in stored rows)

// Common writers let runs cover a row's padding (a row 827 wide gets 828
// pixels of runs), and the widely used readers take such files, so codes that
// overshoot are cut, as those readers cut them:
// - a run or a literal that reaches past the row's last pixel stops at the
//   row's edge (a literal still takes all its bytes);
// - a delta that moves past the row's edge leaves the rest of that row unset;
// - a delta or an end of line that moves past the last row ends the picture.
// Nothing cut off is ever handed on. Data that ends before the picture does is
// damage all the same: a scan cut short must not pass for a partly blank one.

template <RleSink Sink>
class Decoder {
public:
    Decoder(const ByteSource& source, const BmpLayout& layout, ReadBuffer& buffer,
            RlePosition from, Sink& sink)
        : input_(source, from.offset, layout.dataEnd, buffer), sink_(sink), width_(layout.width),
          height_(layout.height), fourBits_(layout.encoding == Encoding::Rle4), x_(from.x),
          y_(from.y)
    {
    }

    // Decodes until the end-of-bitmap code, until the data ends after the last
    // pixel, or until the pass reaches stopRow (<= the height): codes after the
    // last row are never read, as nothing there could land in the picture.
    void Run(std::int32_t stopRow)
    {
        while (y_ < stopRow) {
            if constexpr (RleCodesSink<Sink>)
                CodesInBuffer();
            else
                RunsInBuffer();
            if constexpr (requires { sink_.Passed(RlePosition{}); })
                sink_.Passed({input_.Offset(), x_, y_});
            if (input_.Ensure(2) < 2) {
                EndOfData();
                return;
            }
            const std::uint8_t count = input_.Data()[0];
            const std::uint8_t value = input_.Data()[1];
            input_.Skip(2);
            if (count > 0)
                Fill(count, value);
            else if (value == kEndOfLine)
                EndOfLine();
            else if (value == kEndOfBitmap)
                return;
            else if (value == kDelta)
                Delta();
            else
                Literal(value);
        }
    }

private:
    // The common code, a run, in a tight loop over the bytes already read:
    // no row change can happen here, so y_ < stopRow <= height_ holds.
    void RunsInBuffer()
    {
        const std::uint8_t* const start = input_.Data();
        const std::uint8_t* const stop = start + (input_.Available() & ~std::size_t{1});
        const std::uint8_t* code = start;
        std::int32_t x = x_;
        while (code != stop && code[0] != 0) {
            const std::int32_t count = std::min<std::int32_t>(code[0], width_ - x);
            if (count > 0)
                sink_.Fill(x, y_, static_cast<std::uint32_t>(count), code[1]);
            x += count;
            code += 2;
        }
        x_ = x;
        input_.Skip(static_cast<std::size_t>(code - start));
    }

    // The sink's own way through the codes already read, where each has the
    // bytes it may need behind it; near the end of the data, code by code.
    void CodesInBuffer()
    {
        const std::size_t reach = sink_.Reach();
        if (reach == 0 || input_.Ensure(reach) < reach) {
            RunsInBuffer();
            return;
        }
        const std::uint8_t* const start = input_.Data();
        const std::uint8_t* const stop = start + (input_.Available() - reach + 1);
        const std::uint8_t* const code = sink_.Codes(start, stop, x_, width_);
        input_.Skip(static_cast<std::size_t>(code - start));
    }

    // Of n pixels from x_ on, those that lie inside the row.
    std::uint32_t InsideRow(std::uint32_t n) const
    {
        return std::min(n, static_cast<std::uint32_t>(width_ - x_)); // x_ <= width_
    }

    void Fill(std::uint32_t count, std::uint8_t indices)
    {
        const std::uint32_t inside = InsideRow(count);
        if (inside > 0)
            sink_.Fill(x_, y_, inside, indices);
        x_ += static_cast<std::int32_t>(inside);
    }

    void Literal(std::uint32_t count)
    {
        const std::size_t bytes = fourBits_ ? (count + 1) / 2 : count;
        const std::size_t padded = bytes + (bytes & 1);
        // A missing pad byte at the very end of the data is harmless.
        const std::size_t got = input_.Ensure(padded);
        if (got < bytes)
            Damaged();
        const std::uint32_t inside = InsideRow(count);
        if (inside > 0)
            sink_.Literal(x_, y_, input_.Data(), inside);
        input_.Skip(got);
        x_ += static_cast<std::int32_t>(inside);
    }

    void EndOfLine()
    {
        x_ = 0;
        ++y_; // y_ < stopRow <= height_ before: at most the height now
        sink_.RowChanged({input_.Offset(), x_, y_});
    }

    void Delta()
    {
        if (input_.Ensure(2) < 2)
            Damaged();
        const std::int32_t right = input_.Data()[0];
        const std::int32_t up = input_.Data()[1];
        input_.Skip(2);
        if (up >= height_ - y_) { // past the last row: the picture ends here
            x_ = 0;
            y_ = height_;
            sink_.RowChanged({input_.Offset(), x_, y_});
            return;
        }
        x_ = right > width_ - x_ ? width_ : x_ + right; // past the edge: the row is done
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
    Sink& sink_;
    const std::int32_t width_;
    const std::int32_t height_;
    const bool fourBits_;
    std::int32_t x_;
    std::int32_t y_;
};

} // namespace rle

// Decodes the run-length codes of an Rle8 or Rle4 layout from `from` on (see
// Decoder::Run), the pixels inside the picture to sink; what the codes put past
// a row's edge or the last row is cut (see above). Throws Error("Bitmap image
// is not valid") for data that ends before the picture does.
template <RleSink Sink>
void DecodeRle(const ByteSource& source, const BmpLayout& layout, ReadBuffer& buffer,
               RlePosition from, std::int32_t stopRow, Sink& sink)
{
    rle::Decoder<Sink>(source, layout, buffer, from, sink).Run(std::min(stopRow, layout.height));
}

} // namespace tavo::bmp
