#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "measure/errors/error.h"
#include "measure/formats/pdf/qpdf_headers.h"

namespace tavo {
class ByteSource;
}

namespace tavo::pdf {

// qpdf's input over a ByteSource: the file is read a chunk at a time at
// explicit offsets, never whole, and qpdf's many one-byte reads are served
// from the chunk. A failed read (a file that shrank) is kept, never thrown
// into qpdf: the input then ends there, and the caller asks ReadFailure().
class ByteSourceInput final : public InputSource {
public:
    static constexpr std::size_t kChunk = 64u << 10;

    explicit ByteSourceInput(const ByteSource& file);

    const std::optional<Error>& ReadFailure() const { return readFailure_; }

    qpdf_offset_t findAndSkipNextEOL() override;
    const std::string& getName() const override { return name_; }
    qpdf_offset_t tell() override { return position_; }
    void seek(qpdf_offset_t offset, int whence) override;
    void rewind() override { position_ = 0; }
    std::size_t read(char* buffer, std::size_t length) override;
    void unreadCh(char) override;

private:
    // Makes the chunk hold the byte at position_ when the file has it.
    bool Fill();

    const ByteSource& file_;
    const std::string name_ = "PDF document";
    const std::uint64_t size_;
    qpdf_offset_t position_ = 0;
    std::unique_ptr<char[]> chunk_;
    std::uint64_t chunkStart_ = 0;
    std::size_t chunkLength_ = 0;
    std::optional<Error> readFailure_;
};

} // namespace tavo::pdf
