#pragma once

#include <cstdint>

namespace tavo {

class ByteSource;

// Icons and metafiles load with their size only: they cannot be measured, and
// the count refuses them at the first pixel. Each reader checks just enough of
// its header to know the size is real, and throws Error with
// "Stream read error" for a file shorter than that header and
// "Icon image is not valid" / "Metafile is not valid" for damage.
struct PictureSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// .ico: the size of the directory's first image (a stored 0 means 256).
PictureSize ReadIconSize(const ByteSource& source);

// .wmf, with the placeable header that gives its frame and its units per inch:
// the frame at 96 pixels per inch.
PictureSize ReadMetafileSize(const ByteSource& source);

// .emf: the frame (in 0.01 mm) on the reference device, in that device's pixels.
PictureSize ReadEnhancedMetafileSize(const ByteSource& source);

} // namespace tavo
