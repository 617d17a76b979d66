#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "measure/io/byte_source.h"
#include "measure/sheet.h"
#include "testing/png_test_files.h"
#include "testing/sheet_writer.h"
#include "testing/temp_dir.h"

namespace tavo::testing {

// A picture with strokes, dots, a black row and a white one, so that every
// byte and word boundary of a row meets both kinds of pixel.
inline Mask PatternMask(std::int32_t width, std::int32_t height)
{
    Mask mask = Mask::Blank(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            const std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u
                ^ static_cast<std::uint32_t>(y) * 19349663u;
            const bool stroke = (x + 2 * y) % 17 < 3 || (x / 4 + y) % 9 == 0;
            const bool dot = h % 23 == 0;
            bool black = stroke || dot;
            if (y == 1)
                black = true;
            if (y == 2)
                black = false;
            mask.black[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = black;
        }
    }
    return mask;
}

inline std::int64_t CountMask(const Mask& mask)
{
    std::int64_t n = 0;
    for (const bool b : mask.black)
        n += b;
    return n;
}

// The pattern as an RGB PNG: black where the mask is, elsewhere a round of
// greys that never reaches black.
inline PngPicture PatternPng(std::uint32_t width, std::uint32_t height, bool interlaced)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colourType = 2;
    picture.interlaced = interlaced;
    const Mask mask =
        PatternMask(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    for (std::size_t i = 0; i < mask.black.size(); ++i)
        picture.values.insert(picture.values.end(), 3, mask.black[i] ? 0 : (i % 7) * 30 + 1);
    return picture;
}

// Loads and counts, with the number of column steps.
struct Counted {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t black = 0;
    std::int64_t steps = 0;
};

inline Counted CountLoaded(const SheetPicture& picture)
{
    Counted counted;
    counted.width = picture.Width();
    counted.height = picture.Height();
    counted.black = CountWrittenPixels(picture, [&counted] { ++counted.steps; });
    return counted;
}

// A sheet file at path.
inline Counted LoadAndCount(const std::string& path)
{
    SheetPicture picture;
    LoadSheet(picture, path);
    return CountLoaded(picture);
}

// A sheet's bytes, read as the file called name would be.
inline Counted LoadAndCountBytes(const std::string& bytes, const std::string& name = "sheet.bmp")
{
    SheetPicture picture;
    LoadSheetFromMemory(picture, bytes, name);
    return CountLoaded(picture);
}

// Bytes in memory that tally what is read of them.
class TallyingSource final : public ByteSource {
public:
    explicit TallyingSource(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.Size(); }
    void ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const override
    {
        read += n;
        bytes_.ReadExactlyAt(offset, into, n);
    }
    mutable std::uint64_t read = 0;

private:
    MemorySource bytes_;
};

// The message of the Error that f throws, or "" when it throws none.
template <typename F>
std::string MessageOf(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

} // namespace tavo::testing
