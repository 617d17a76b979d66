#pragma once

// Comma-separated tables in tests: the committed tables of expected counts
// and the machine forms lisanza-report writes (neither quotes its fields).

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace tavo::testing {

// The parts of text between separators; a separator at the end leaves an
// empty last part.
inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    if (!text.empty() && text.back() == separator)
        parts.push_back("");
    return parts;
}

// Each line's fields, blank lines left out.
inline std::vector<std::vector<std::string>> Records(const std::string& csv)
{
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Split(csv, '\n'))
        if (!line.empty())
            records.push_back(Split(line, ','));
    return records;
}

// A table's rows after its heading, each cell by its column's name (a cell
// the row leaves out is empty).
using CsvRow = std::map<std::string, std::string>;

inline std::vector<CsvRow> TableRows(const std::string& csv)
{
    std::vector<CsvRow> rows;
    std::vector<std::string> names;
    bool heading = true;
    for (const std::vector<std::string>& cells : Records(csv)) {
        if (heading) {
            names = cells;
            heading = false;
            continue;
        }
        CsvRow& row = rows.emplace_back();
        for (std::size_t i = 0; i < names.size(); ++i)
            row[names[i]] = i < cells.size() ? cells[i] : "";
    }
    return rows;
}

// The same for the table in the file at path.
inline std::vector<CsvRow> ReadTable(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return TableRows(text.str());
}

} // namespace tavo::testing
