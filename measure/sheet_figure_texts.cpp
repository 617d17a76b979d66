#include "measure/sheet_figure_texts.h"

#include "measure/text/number_text.h"

namespace tavo {

// The same words and conversions as the report's lines for one sheet, so the
// viewer, the chart and the report read alike.
std::vector<std::string> SheetFigureTexts(std::int32_t width, std::int32_t height,
                                          const SheetFigures& figures)
{
    return {
        "Larghezza immagine: " + IntToStr(width) + "px",
        "Altezza immagine: " + IntToStr(height) + "px",
        "Nero: " + FloatToStr(figures.BlackPixels) + " px",
        "Totale: " + FloatToStr(figures.TotalPixels) + " px",
        "Rapporto scritto / foglio: " + FloatToStr(figures.Ratio),
        "Lisanza: " + FloatToStr(figures.Density) + " VoK = " + FloatToStr(figures.MilliDensity)
            + " mVoK",
    };
}

} // namespace tavo
