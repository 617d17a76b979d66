#pragma once

#include <cstdint>

#include "formats/pdf/pdf_rows.h"

namespace tavo::pdf {

struct PdfImage;

// JPEG 2000 through OpenJPEG, which decodes a tile at a time: an image of
// many tiles is decoded tile by tile, its rows handed on a band of tiles at a
// time; an image of one tile in bands of rows (OpenJPEG keeps about 1.5 bytes
// a pixel of the tile meanwhile). Tiles of more than kMaxJpxTileSamples
// samples are too big to measure; so are images of more than that in one tile.
inline constexpr std::uint64_t kMaxJpxTileSamples = std::uint64_t{1} << 28;
// The rows handed on at once: about kJpxBandSamples samples for one tile,
// a band of tiles otherwise, at most kMaxJpxBandSamples either way.
inline constexpr std::uint64_t kJpxBandSamples = std::uint64_t{4} << 20;
inline constexpr std::uint64_t kMaxJpxBandSamples = std::uint64_t{32} << 20;

// The image's rows; pulse is called after each tile or band, the long steps
// that give no rows. The colours are the image's colour space's, else the
// codestream's (grey or RGB; CMYK and YCC are refused as other CMYK images).
void ReadJpxRows(PdfDocument& document, const PdfImage& image, const RowSink& sink,
                 const std::function<void()>& pulse);

} // namespace tavo::pdf
