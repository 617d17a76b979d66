#include "measure/io/read_buffer.h"

#include <algorithm>
#include <cstring>

#include "measure/io/byte_source.h"

namespace tavo {

namespace {
thread_local std::unique_ptr<std::uint8_t[]> keptBuffer;
} // namespace

ReadBuffer::ReadBuffer()
    : bytes_(keptBuffer ? std::move(keptBuffer)
                        : std::unique_ptr<std::uint8_t[]>(new std::uint8_t[kSize]))
{
    // new[] without () leaves the bytes uninitialised: every byte is read into before use.
}

ReadBuffer::~ReadBuffer()
{
    if (!keptBuffer)
        keptBuffer = std::move(bytes_);
}

SequentialReader::SequentialReader(const ByteSource& source, std::uint64_t begin,
                                   std::uint64_t end, ReadBuffer& buffer)
    : source_(source), start_(buffer.Data()), position_(buffer.Data()), limit_(buffer.Data()),
      next_(begin), end_(std::max(begin, end))
{
}

std::size_t SequentialReader::Refill(std::size_t n)
{
    // Keep the unread tail (shorter than n <= kMaxEnsure) and fill up behind it.
    const std::size_t kept = static_cast<std::size_t>(limit_ - position_);
    std::memmove(start_, position_, kept);
    const std::uint64_t left = end_ - next_;
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(ReadBuffer::kSize - kept, left));
    source_.ReadExactlyAt(next_, start_ + kept, wanted);
    next_ += wanted;
    position_ = start_;
    limit_ = start_ + kept + wanted;
    return std::min(n, kept + wanted);
}

} // namespace tavo
