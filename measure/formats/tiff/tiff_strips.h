#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <tiffio.h>

namespace tavo::tiff {

// Where the pages of a document keep their strips (or tiles) in the file, as
// stretches of bytes, to tell that no two pages share any: a thousand pages
// over one strip would decode it a thousand times.
class PageData {
public:
    explicit PageData(std::uint64_t fileSize) : fileSize_(fileSize) {}

    // Takes the current directory's strips as those of page `page` (from 1).
    // Returns the bytes of the file they take, each byte once (a strip past
    // the file's end takes what the file holds of it). Throws Error when the
    // strips lie scattered over more than kMostStretches stretches.
    std::uint64_t Add(TIFF* tiff, std::size_t page);

    // Throws Error "Bitmap image is not valid (pages A and B share their
    // data)" for the first two pages found sharing bytes.
    void CheckNoneShared();

    static constexpr std::size_t kMostStretches = std::size_t{1} << 19;

private:
    struct Stretch {
        std::uint64_t begin;
        std::uint64_t end;
        std::size_t page;
    };

    const std::uint64_t fileSize_;
    std::vector<Stretch> stretches_;
};

} // namespace tavo::tiff
