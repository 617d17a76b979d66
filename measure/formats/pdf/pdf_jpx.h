#pragma once

#include <cstdint>

#include "measure/formats/pdf/pdf_rows.h"

namespace tavo::pdf {

struct PdfImage;

// JPEG 2000 through OpenJPEG, which decodes a tile at a time. An image of
// many tiles is decoded tile by tile, its rows handed on a band of tiles at a
// time: OpenJPEG holds a tile's samples as 32-bit integers, and tiles of more
// than kMaxJpxTileSamples samples are too big to measure. An image of one tile
// is decoded in bands of about kJpxBandSamples samples, OpenJPEG keeping
// about 2 bytes a pixel of the tile meanwhile (60 MiB for a 600-dpi A4 page
// of grey, 83 MiB of colour): one of more than kMaxJpxOneTilePixels pixels is
// too big to measure. The codestream itself is held in memory (see
// kMaxCodedBytes).
inline constexpr std::uint64_t kMaxJpxTileSamples = std::uint64_t{1} << 24;
inline constexpr std::uint64_t kMaxJpxOneTilePixels = std::uint64_t{1} << 26;
inline constexpr std::uint64_t kJpxBandSamples = std::uint64_t{1} << 20;
// The rows handed on at once, a band of tiles across the image, at most.
inline constexpr std::uint64_t kMaxJpxBandSamples = std::uint64_t{32} << 20;

// The image's rows; pulse is called after each tile or band, the long steps
// that give no rows. The colours are the image's colour space's, else the
// codestream's (grey or RGB; CMYK and YCC are refused as other CMYK images).
void ReadJpxRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                 const std::function<void()>& pulse);

} // namespace tavo::pdf
