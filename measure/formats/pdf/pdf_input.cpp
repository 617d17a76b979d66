/*
 * Serves qpdf's reads of a file out of one chunk that is loaded again whenever the position leaves
 * it. Reading and the search for a line end both go through Fill, which brings in the bytes at
 * position_. Seeking only moves position_, so an offset past the end shows as a short read later,
 * not at the seek. After a failed read nothing more is served, and the error waits in
 * readFailure_.
 */
#include "measure/formats/pdf/pdf_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "measure/errors/error.h"
#include "measure/io/byte_source.h"

namespace tavo::pdf {

ByteSourceInput::ByteSourceInput(const ByteSource& file)
    : file_(file), size_(file.Size()), chunk_(std::make_unique<char[]>(kChunk))
{
}

// A chunk begins at the byte asked for, not at a multiple of kChunk: position 65536 of a
// 100000-byte file loads the last 34464 bytes.
bool ByteSourceInput::Fill()
{
    const auto at = static_cast<std::uint64_t>(position_);
    if (at >= chunkStart_ && at < chunkStart_ + chunkLength_)
        return true;
    if (at >= size_ || readFailure_)
        return false;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, size_ - at));
    try {
        file_.ReadExactlyAt(at, reinterpret_cast<std::uint8_t*>(chunk_.get()), n);
    } catch (const Error& e) {
        readFailure_ = e;
        // An empty chunk holds no position, so bytes that were read before the failure are not
        // served again either.
        chunkLength_ = 0;
        return false;
    }
    chunkStart_ = at;
    chunkLength_ = n;
    return true;
}

std::size_t ByteSourceInput::read(char* buffer, std::size_t length)
{
    // Set before position_ moves: qpdf takes last_offset as the place where the latest read began.
    last_offset = position_;
    std::size_t done = 0;
    while (done < length && Fill()) {
        const auto at = static_cast<std::uint64_t>(position_);
        const std::size_t n = std::min<std::size_t>(
            length - done, static_cast<std::size_t>(chunkStart_ + chunkLength_ - at));
        std::memcpy(buffer + done, chunk_.get() + (at - chunkStart_), n);
        done += n;
        position_ += static_cast<qpdf_offset_t>(n);
    }
    return done;
}

void ByteSourceInput::seek(qpdf_offset_t offset, int whence)
{
    qpdf_offset_t to = offset;
    if (whence == SEEK_CUR)
        to = position_ + offset;
    else if (whence == SEEK_END)
        to = static_cast<qpdf_offset_t>(size_) + offset;
    else if (whence != SEEK_SET)
        throw std::logic_error("PDF input: unknown seek origin");
    if (to < 0)
        throw std::runtime_error("PDF input: seek before the start of the file");
    position_ = to;
}

void ByteSourceInput::unreadCh(char)
{
    if (position_ > 0)
        --position_;
}

// The offset of the next end of line from here, the position left after it
// and any end-of-line bytes that follow; the end of the file when there is none.
qpdf_offset_t ByteSourceInput::findAndSkipNextEOL()
{
    while (Fill()) {
        const auto at = static_cast<std::uint64_t>(position_);
        const char* begin = chunk_.get() + (at - chunkStart_);
        const char* end = chunk_.get() + chunkLength_;
        const char* eol = std::find_if(begin, end, [](char c) { return c == '\r' || c == '\n'; });
        position_ += static_cast<qpdf_offset_t>(eol - begin);
        // No line end in this chunk: position_ now stands just after it, so the next Fill loads
        // what follows.
        if (eol == end)
            continue;
        const qpdf_offset_t found = position_;
        char c = 0;
        while (read(&c, 1) == 1) {
            if (c != '\r' && c != '\n') {
                // The byte belongs to the next line, so it is given back: "ab\r\n\nc" read from 0
                // returns 2 and leaves the position at 5.
                unreadCh(c);
                break;
            }
        }
        return found;
    }
    return position_;
}

} // namespace tavo::pdf
