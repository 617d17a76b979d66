#pragma once

#include <cstdint>
#include <memory>

#include "measure/formats/jpeg/jpeg_reader.h"

namespace tavo {
class ByteSource;
}

namespace tavo::jpeg {

// One pass through a JPEG with libjpeg-turbo: its limits set before the first
// byte is read, fed from the ByteSource through the thread's read buffer in
// large chunks, every failure of the library (and each of its warnings, but
// for an unknown JFIF revision) an Error here. The library never ends the
// process and never prints.
class JpegDecoder {
public:
    // The most rows one call hands out: the library's largest group of rows
    // (16 for colours halved downwards).
    static constexpr std::uint32_t kMaxBandRows = 16;

    // Reads the headers up to the first scan and checks the picture's form
    // and size, as ReadJpegLayout says; throws Error.
    explicit JpegDecoder(const ByteSource& file);
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    const JpegLayout& Layout() const { return layout_; }

    // Starts the rows in the output's form. A file of several scans is read
    // here up to its end, progress told in the first half of 2 x height, at
    // least every `every` rows' worth; the caller stops it by throwing.
    void Start(JpegOutput output, const PassProgress& progress, std::uint64_t every);
    // The bytes of one row in the output's form.
    std::uint64_t RowBytes() const;
    // The next rows into band, RowBytes() bytes apart: at most `most` (> 0),
    // at least 1, as many as the library has ready. Returns how many.
    std::uint32_t ReadRows(std::uint8_t* band, std::uint32_t most);
    // Passes over the next rows without turning them into pixels where the
    // library can (their data is still decoded and checked).
    void SkipRows(std::uint32_t rows);
    // After the last row: reads on to the end marker, so that a file cut
    // short after its last row still fails.
    void Finish();

    struct State;

private:
    template <typename Call>
    void Guarded(Call&& call);

    std::unique_ptr<State> state_;
    JpegLayout layout_;
};

} // namespace tavo::jpeg
