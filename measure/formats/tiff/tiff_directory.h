#pragma once

#include <cstdint>
#include <optional>

#include <tiffio.h>

namespace tavo {
class ByteSource;
}

namespace tavo::tiff {

// What the reader checks of an image directory in the file's own bytes, past
// what libtiff makes of it.
struct StoredDirectory {
    std::optional<std::uint32_t> photometric; // as stored, when it is one value
};

// Reads the directory at offset as the file stores it (libtiff's byte order
// and classic or BigTIFF form). Throws Error "Bitmap image is not valid
// (image directory cut short)" unless the whole directory, its entries and the
// pointer to the next one (4 bytes, 8 in a BigTIFF), lies inside the file:
// libtiff takes a directory whose pointer is cut for the last one, and the
// pages after it would go missing without a word.
StoredDirectory ReadStoredDirectory(const ByteSource& file, TIFF* tiff, std::uint64_t offset);

} // namespace tavo::tiff
