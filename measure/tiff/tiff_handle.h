#pragma once

#include <cstdint>
#include <string>

#include <tiffio.h>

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
// While Strict() holds, a warning counts as damage too (a short strip is only
// a warning to libtiff, but for us the rest of the page would be guesswork).
class TiffHandle {
public:
    explicit TiffHandle(const ByteSource& file); // throws Error when libtiff refuses it
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    TIFF* Get() const { return tiff_; }
    void SetStrict(bool strict) { state_.strict = strict; }
    bool Failed() const { return !state_.message.empty() || !state_.readFailure.empty(); }
    void ClearFailure() { state_.message.clear(); }

    // Throws Error with what went wrong: the file's own read failure first,
    // then libtiff's first message, else "Bitmap image is not valid".
    [[noreturn]] void Fail() const;

    struct State {
        const ByteSource* file = nullptr;
        std::uint64_t position = 0;
        bool strict = false;
        std::string message;     // libtiff's first complaint
        std::string readFailure; // the ByteSource's own error
    };

private:
    State state_;
    TIFFOpenOptions* options_ = nullptr;
    TIFF* tiff_ = nullptr;
};

} // namespace tavo::tiff
