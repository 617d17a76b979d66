#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <tiffio.h>

#include "measure/errors/error.h"

namespace tavo {
class ByteSource;
}

namespace tavo::tiff {

// The largest single block libtiff may allocate for one file (a strip, the
// offset arrays, a tile), and the largest row band the reader keeps itself.
inline constexpr std::uint64_t kMaxLibraryBlock = 16u << 20;
inline constexpr std::uint64_t kMaxRowBand = 16u << 20;

// A TIFF open for reading through the ByteSource, with its size limit set and
// its error and warning handlers routed here: nothing reaches the terminal.
// An error, or a warning about damage (a short strip is only a warning to
// libtiff, but for us the rest of the page would be guesswork; see
// IsHarmlessWarning), is the handle's failure.
class TiffHandle {
public:
    // Whether libtiff splits a single uncompressed strip into many small ones
    // (so that a large one is never read whole). The split costs memory and
    // time in proportion to the rows the directory claims, whatever the file
    // holds: reading only the directories, or a strip the file holds whole
    // within the block budget, it is not wanted.
    enum class Strips { Whole, Split };

    // With firstDirectory, the file reads as if its header pointed at that
    // image directory: libtiff opens it as the first, without walking the
    // chain of directories before it (a page of a long document costs what
    // its own directory costs). Throws Error when libtiff refuses it.
    TiffHandle(const ByteSource& file, Strips strips, std::uint64_t firstDirectory = 0);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* Get() const { return tiff_; }
    bool Failed() const { return !state_.message.empty() || state_.readFailure.has_value(); }

    // Throws Error with what went wrong: the file's own read failure first,
    // then libtiff's first message, else "Bitmap image is not valid".
    [[noreturn]] void Fail() const;

    struct State {
        const ByteSource* file = nullptr;
        std::uint64_t position = 0;
        std::string message;     // libtiff's first complaint
        std::optional<Error> readFailure; // the ByteSource's own error
        // The header's first-directory field as the reads show it: where it
        // starts in the file, and its bytes (none: as stored).
        std::uint64_t headerFieldAt = 0;
        std::string headerField;
    };

private:
    State state_;
    TIFFOpenOptions* options_ = nullptr;
    TIFF* tiff_ = nullptr;
};

} // namespace tavo::tiff
