#pragma once

// The reference sheets of margins (tests/data/margins/margin_references.txt,
// from Pillow/numpy crops): a sheet (a page of a document as "file@page"),
// its margins, and the region they leave with its pure-black pixels and its
// ink at threshold 200, or why the margins cannot be placed on it.

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::testing {

struct MarginReference {
    std::string file; // beside the margins folder, under tests/data
    std::string margins;
    std::string fails; // empty: measured
    struct {
        std::int32_t left = 0;
        std::int32_t top = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    } region;
    std::int32_t black = 0;
    std::int32_t inkAt200 = 0;
};

// The references in the file at path.
inline std::vector<MarginReference> ReadMarginReferences(const std::string& path)
{
    std::ifstream file(path);
    std::vector<MarginReference> lines;
    for (std::string text; std::getline(file, text);) {
        std::istringstream fields(text);
        MarginReference& line = lines.emplace_back();
        fields >> line.file >> line.margins;
        std::string next;
        fields >> next;
        if (next == "fails") {
            std::getline(fields >> std::ws, line.fails);
        } else {
            line.region.left = std::stoi(next);
            fields >> line.region.top >> line.region.width >> line.region.height >> line.black
                >> line.inkAt200;
        }
    }
    return lines;
}

} // namespace tavo::testing
