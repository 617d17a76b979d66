#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavo {

// What tells a file's state apart without reading it: which file it is, its
// length, and when its contents and its status last changed.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;

    bool operator==(const FileIdentity&) const = default;
};

// Where a reader takes a picture's bytes from: a file or a block of memory.
// Readers read through this alone, so the same reader takes either. Reads go
// to explicit offsets and a source has no position, so a count and a viewer
// may share one. A reader makes one call per large chunk, never one per pixel.
class ByteSource {
public:
    virtual ~ByteSource() = default;

    // The length in bytes: for a file, the length it had when it was opened.
    virtual std::uint64_t Size() const = 0;

    // Reads exactly n bytes at offset. Throws Error("Stream read error") when
    // the source does not have them (a file that shrank since it was opened)
    // or a read fails.
    virtual void ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const = 0;

    // The file's state when it was opened; nothing for bytes in memory.
    virtual std::optional<FileIdentity> Identity() const { return std::nullopt; }

protected:
    ByteSource() = default;
    ByteSource(const ByteSource&) = default;
    ByteSource& operator=(const ByteSource&) = default;
};

// A file opened for reading (pread at explicit offsets).
class FileSource final : public ByteSource {
public:
    // Throws Error("Cannot open file <path>") when the path cannot be opened for
    // reading or names something other than a regular file.
    static std::unique_ptr<FileSource> Open(const std::string& path);

    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override;

    std::uint64_t Size() const override { return identity_.size; }
    void ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const override;
    std::optional<FileIdentity> Identity() const override { return identity_; }

private:
    FileSource(int descriptor, const FileIdentity& identity)
        : descriptor_(descriptor), identity_(identity)
    {
    }

    const int descriptor_;
    const FileIdentity identity_; // its size is the file's length when opened
};

// Bytes held in memory, as a test or a fuzzer hands them over.
class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t Size() const override { return bytes_.size(); }
    void ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const override;

private:
    const std::string bytes_;
};

} // namespace tavo
