#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "measure/sheet.h"

namespace tavo {

// The sheet's size and figures worded as the report words them, in the number
// texts in force: "Larghezza immagine: Wpx", "Altezza immagine: Hpx",
// "Nero: B px", "Totale: T px", "Rapporto scritto / foglio: r",
// "Lisanza: d VoK = m mVoK". UTF-8.
std::vector<std::string> SheetFigureTexts(std::int32_t width, std::int32_t height,
                                          const SheetFigures& figures);

} // namespace tavo
