#pragma once

#include <string>

#include "measure/run/calculation.h"

namespace tavo {

// Writes the nameplate page of a completed calculation to path, byte for byte
// as "Esporta in html" writes it for the same figures, dated today. Throws the
// writer's errors.
void WriteNameplatePage(const std::string& path, const CalculationResult& result);

} // namespace tavo
