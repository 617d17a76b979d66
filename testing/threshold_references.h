#pragma once

// The reference sheets of the ink threshold (tests/data/threshold/
// threshold_sheets.txt, computed from the samples written by the script
// beside them): each sheet's size, pure-black count, Otsu threshold, the ink
// at that threshold and its neighbours, and its luma histogram; and the
// pooled threshold of them all with each sheet's ink under it.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "measure/pixels/luma_histogram.h"

namespace tavo::testing {

struct ThresholdReferenceSheet {
    std::string name;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t black = 0;
    int otsu = 0;
    std::int32_t inkBelow = 0; // at otsu - 1, otsu, otsu + 1
    std::int32_t inkAt = 0;
    std::int32_t inkAbove = 0;
    std::string inkMass;
    pixels::LumaHistogram histogram;
};

struct ThresholdReferences {
    std::vector<ThresholdReferenceSheet> sheets;
    int pooled = 0;
    std::vector<std::int32_t> pooledInk;
};

// The references in the file at path.
inline ThresholdReferences ReadThresholdReferences(const std::string& path)
{
    std::ifstream file(path);
    ThresholdReferences references;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string name;
        fields >> name;
        if (name == "pooled") {
            fields >> references.pooled;
            for (std::int32_t ink; fields >> ink;)
                references.pooledInk.push_back(ink);
            continue;
        }
        ThresholdReferenceSheet& s = references.sheets.emplace_back();
        s.name = name;
        fields >> s.width >> s.height >> s.black >> s.otsu >> s.inkBelow >> s.inkAt >> s.inkAbove
            >> s.inkMass;
        for (std::string pair; fields >> pair;) {
            const std::size_t colon = pair.find(':');
            s.histogram.bins.at(std::stoul(pair.substr(0, colon))) =
                std::stoull(pair.substr(colon + 1));
        }
    }
    return references;
}

} // namespace tavo::testing
