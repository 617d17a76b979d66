/*
 * Serves exact reads at explicit offsets from an open file or from a block of memory. A read
 * either fills the whole request or throws, and no read position is kept between calls.
 */
#include "measure/io/byte_source.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"

namespace tavo {

std::unique_ptr<FileSource> FileSource::Open(const std::string& path)
{
    // O_NONBLOCK keeps a FIFO from holding us at open(); it is refused below anyway.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        throw Error(messages::CannotOpenFile(path));
    struct stat status {};
    // Checking the open descriptor, not the path, ensures that the file examined is the one read
    // later. No object owns the descriptor yet, so it is closed by hand before the throw.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) {
        ::close(descriptor);
        throw Error(messages::CannotOpenFile(path));
    }
    const FileIdentity identity{static_cast<std::uint64_t>(status.st_dev),
        static_cast<std::uint64_t>(status.st_ino), static_cast<std::uint64_t>(status.st_size),
        status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
        status.st_ctim.tv_nsec};
    return std::unique_ptr<FileSource>(new FileSource(descriptor, identity));
}

FileSource::~FileSource()
{
    ::close(descriptor_);
}

void FileSource::ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const
{
    while (n > 0) {
        const ssize_t got = ::pread(descriptor_, into, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before n bytes were read, so it fails like an error; a short
        // read just loops for the rest.
        if (got <= 0)
            throw Error(messages::kStreamReadError);
        into += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

void MemorySource::ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const
{
    if (n == 0)
        return; // as a file gives nothing without asking, wherever the offset
    // Subtracting avoids the wraparound that offset + n could suffer. With 10 bytes, offset 8
    // allows n = 2 but not 3.
    if (offset > bytes_.size() || n > bytes_.size() - offset)
        throw Error(messages::kStreamReadError);
    std::memcpy(into, bytes_.data() + offset, n);
}

} // namespace tavo
