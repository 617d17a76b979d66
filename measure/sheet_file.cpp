/*
 * Reads regular files by offset and streams a byte range of one through a reusable buffer. A
 * SheetFile owns one descriptor, from Open until it is moved from or destroyed. A SequentialReader
 * borrows its caller's ReadBuffer and tops it up through ReadExactlyAt, which keeps no file
 * position. Each thread keeps one spare buffer for its next ReadBuffer.
 */
#include "sheet_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "error.h"
#include "sheet_messages.h"

namespace tavo {

SheetFile SheetFile::Open(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO from holding us at open(); it is refused below anyway.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        throw Error(messages::CannotOpenFile(path));
    struct stat status {};
    // The descriptor has no owner until the SheetFile exists, so a refusal must close it here.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(descriptor);
        throw Error(messages::CannotOpenFile(path));
    }
    return SheetFile(descriptor, static_cast<std::uint64_t>(status.st_size));
}

SheetFile::SheetFile(SheetFile&& other) noexcept
    : descriptor_(other.descriptor_), size_(other.size_)
{
    other.descriptor_ = -1;
}

SheetFile& SheetFile::operator=(SheetFile&& other) noexcept
{
    // Without this test a self-assignment would close the descriptor it is about to keep.
    if (this != &other) {
        if (descriptor_ >= 0)
            ::close(descriptor_);
        descriptor_ = other.descriptor_;
        size_ = other.size_;
        other.descriptor_ = -1;
    }
    return *this;
}

SheetFile::~SheetFile()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

void SheetFile::ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const
{
    while (n > 0) {
        const ssize_t got = ::pread(descriptor_, into, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ends before the bytes asked for: that is a failure, not a short
        // result.
        if (got <= 0)
            throw Error(messages::kStreamReadError);
        into += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

namespace {
thread_local std::unique_ptr<std::uint8_t[]> keptBuffer;
} // namespace

ReadBuffer::ReadBuffer()
    : bytes_(keptBuffer ? std::move(keptBuffer) : std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kSize]))
{
    // new[] without () leaves the bytes uninitialised: every byte is read into before use.
}

ReadBuffer::~ReadBuffer()
{
    // With two buffers alive on one thread, the first to go is kept and the other is freed.
    if (!keptBuffer)
        keptBuffer = std::move(bytes_);
}

// An end before begin becomes an empty range; otherwise end_ - next_ in Refill would wrap round to
// a huge count.
SequentialReader::SequentialReader(const SheetFile& file, std::uint64_t begin, std::uint64_t end,
                                   ReadBuffer& buffer)
    : file_(file), start_(buffer.Data()), position_(buffer.Data()), limit_(buffer.Data()),
      next_(begin), end_(std::max(begin, end))
{
}

// Returns less than n only when the range runs out; reads stop at end_ even when the file goes on.
std::size_t SequentialReader::Refill(std::size_t n)
{
    // Keep the unread tail (shorter than n <= kMaxEnsure) and fill up behind it.
    const std::size_t kept = static_cast<std::size_t>(limit_ - position_);
    std::memmove(start_, position_, kept);
    const std::uint64_t left = end_ - next_;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(ReadBuffer::kSize - kept, left));
    file_.ReadExactlyAt(next_, start_ + kept, wanted);
    next_ += wanted;
    position_ = start_;
    limit_ = start_ + kept + wanted;
    return std::min(n, kept + wanted);
}

} // namespace tavo
