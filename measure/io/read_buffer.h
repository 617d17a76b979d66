#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavo {

class ByteSource;

// The one buffer a pass over a sheet reads through. On these machines touching
// fresh memory is slow, so reading into a small reused buffer beats mapping the
// file or reading it whole; each thread keeps its buffer between passes, so the
// next sheet does not touch fresh pages again. Half a megabyte takes a quarter
// of the reads 128 KiB took (each read costs the system a fixed amount on top
// of its copy) while the bytes read stay in the processor's cache for the
// count (1 MiB was slower again). The size is a multiple of 12, so
// that a piece of a long row cut at the buffer's length always ends on a whole
// 2-, 3- or 4-byte pixel.
class ReadBuffer {
public:
    static constexpr std::size_t kSize = 4 * 12 * 10922; // 524256 bytes, just under 512 KiB

    ReadBuffer();  // this thread's kept buffer, or a new one if it is in use
    ~ReadBuffer(); // keeps it for the thread's next pass
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    std::uint8_t* Data() { return bytes_.get(); }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
};

// Reads the bytes [begin, end) of a source front to back through a ReadBuffer,
// handing them out in order: the run-length decoder's input. The source is
// asked once per buffer's worth; handing out bytes asks nothing of it.
class SequentialReader {
public:
    static constexpr std::size_t kMaxEnsure = 1024; // the largest request a caller makes

    SequentialReader(const ByteSource& source, std::uint64_t begin, std::uint64_t end,
                     ReadBuffer& buffer);

    // Makes n (at most kMaxEnsure) bytes available at Data() and returns n, or
    // returns fewer when the input ends first.
    std::size_t Ensure(std::size_t n)
    {
        const std::size_t available = static_cast<std::size_t>(limit_ - position_);
        return available >= n ? n : Refill(n);
    }

    const std::uint8_t* Data() const { return position_; }
    std::size_t Available() const { return static_cast<std::size_t>(limit_ - position_); }
    void Skip(std::size_t n) { position_ += n; } // n <= what Ensure returned
    std::uint64_t Offset() const { return next_ - static_cast<std::uint64_t>(limit_ - position_); }

private:
    std::size_t Refill(std::size_t n);

    const ByteSource& source_;
    std::uint8_t* const start_;
    const std::uint8_t* position_;
    const std::uint8_t* limit_;
    std::uint64_t next_; // source offset of the byte after limit_
    std::uint64_t end_;
};

} // namespace tavo
