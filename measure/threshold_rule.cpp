/*
 * Parses a word into a threshold rule and applies such a rule to a sheet's luma histogram.
 * SheetThreshold picks the cut-off, which InkAt can then take as n to count the pixels at or below
 * it.
 */
#include "measure/threshold_rule.h"

#include "measure/pixels/otsu_threshold.h"

namespace tavo {

std::optional<ThresholdRule> ThresholdRuleNamed(const std::string& word)
{
    if (word == "black")
        return ThresholdRule{};
    if (word == "otsu")
        return ThresholdRule{ThresholdRule::Kind::Otsu};
    if (word == "otsu-pooled")
        return ThresholdRule{ThresholdRule::Kind::OtsuPooled};
    // At most three digits keep value within 999, so the sum below cannot overflow. Leading zeros
    // pass: "007" gives 7, while "256" fails the range check.
    if (word.empty() || word.size() > 3)
        return std::nullopt;
    unsigned value = 0;
    for (const char c : word) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > 255)
        return std::nullopt;
    return ThresholdRule{ThresholdRule::Kind::Fixed, static_cast<std::uint8_t>(value)};
}

std::string ThresholdRuleWord(const ThresholdRule& rule)
{
    switch (rule.kind) {
    case ThresholdRule::Kind::Black: return "black";
    case ThresholdRule::Kind::Fixed: return "fixed";
    case ThresholdRule::Kind::Otsu: return "otsu";
    case ThresholdRule::Kind::OtsuPooled: return "otsu-pooled";
    }
    return "black";
}

std::uint8_t SheetThreshold(const ThresholdRule& rule, const pixels::LumaHistogram& histogram,
                            std::uint8_t pooled)
{
    switch (rule.kind) {
    case ThresholdRule::Kind::Fixed: return rule.fixed;
    case ThresholdRule::Kind::Otsu: return pixels::OtsuThreshold(histogram);
    // Meant for OtsuPooled; Black would land here too and get pooled back, though it has no
    // threshold.
    default: return pooled;
    }
}

std::int32_t InkAt(const pixels::LumaHistogram& histogram, std::uint8_t n)
{
    return static_cast<std::int32_t>(histogram.AtMost(n));
}

} // namespace tavo
