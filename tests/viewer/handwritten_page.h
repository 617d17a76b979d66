#pragma once

#include <QImage>

namespace tavo::testing {

// A scanned A4 page of handwriting at dpi dots per inch (RGB32): squared paper
// in light blue, lines of calligraphic script in pure black ink whose smoothed
// edges fall to greys, a line in a blue-black ink and one in pencil (dark, but
// never pure black), a light grey note and a few black specks of dust. For
// screenshots and measurements of the viewer; the same seed gives the same page.
QImage HandwrittenPage(int dpi, unsigned seed = 1);

// The page's bytes as a bitmap file: 24 bits per pixel, or 1 bit (pure black
// against everything else, as a black-and-white scanner would give it).
enum class PageForm { Rgb24, Mono1 };
std::string PageBitmap(const QImage& page, PageForm form);

} // namespace tavo::testing
