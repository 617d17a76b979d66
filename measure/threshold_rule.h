#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "measure/pixels/luma_histogram.h"

namespace tavo {

// Which pixels of a sheet count as written: the pure-black ones (the
// default), or those whose luma (pixels/luma.h) is at most a threshold,
// fixed or chosen by Otsu's method for each sheet or once for all the run's
// sheets together. One rule holds for a whole run.
struct ThresholdRule {
    enum class Kind : std::uint8_t { Black, Fixed, Otsu, OtsuPooled };
    Kind kind = Kind::Black;
    std::uint8_t fixed = 0; // Fixed: ink is luma <= fixed

    bool IsBlack() const { return kind == Kind::Black; }
    // Otsu's threshold of all the sheets together: known only once all are read.
    bool IsPooled() const { return kind == Kind::OtsuPooled; }
    bool operator==(const ThresholdRule&) const = default;
};

// "black", a number 0 to 255 (decimal digits only), "otsu" or "otsu-pooled";
// none for any other word.
std::optional<ThresholdRule> ThresholdRuleNamed(const std::string& word);

// The rule's word as a machine form writes it: black, fixed, otsu or
// otsu-pooled.
std::string ThresholdRuleWord(const ThresholdRule& rule);

// The threshold of one sheet under a rule other than black: the fixed value,
// Otsu's of the sheet's histogram, or the pooled one given.
std::uint8_t SheetThreshold(const ThresholdRule& rule, const pixels::LumaHistogram& histogram,
                            std::uint8_t pooled);

// The ink of a sheet at threshold n: its pixels of luma at most n (fits the
// 32-bit count, being at most the sheet's pixels).
std::int32_t InkAt(const pixels::LumaHistogram& histogram, std::uint8_t n);

} // namespace tavo
