// The sheet writer's run-length coder: runs of one index (or, with 4 bits, of
// two alternating ones), literals, and white (index 0) left unset by deltas,
// ends of line and an early end of bitmap.
#include <algorithm>

#include "testing/sheet_writer.h"

namespace tavo::testing {

namespace {

class RunLengthWriter {
public:
    explicit RunLengthWriter(bool fourBits) : fourBits_(fourBits) {}

    // rows: stored order (bottom row first). Index 0 is white and may be left unset.
    std::string Encode(const std::vector<std::vector<std::uint32_t>>& rows)
    {
        const std::size_t height = rows.size();
        std::size_t y = 0;
        while (y < height) {
            // Whole white rows from the start of a row: skip with deltas, or end
            // the bitmap early if nothing but white follows.
            std::size_t blankRows = 0;
            while (y + blankRows < height && IsWhite(rows[y + blankRows], 0))
                ++blankRows;
            if (y + blankRows == height)
                break;
            for (std::size_t left = blankRows; left > 0;) {
                const std::size_t step = std::min<std::size_t>(left, 255);
                Code(0, 2);
                Code(0, static_cast<std::uint8_t>(step));
                left -= step;
            }
            y += blankRows;
            EncodeRow(rows[y]);
            ++y;
            if (y < height)
                Code(0, 0); // end of line
        }
        Code(0, 1); // end of bitmap
        return out_;
    }

private:
    static bool IsWhite(const std::vector<std::uint32_t>& row, std::size_t from)
    {
        for (std::size_t x = from; x < row.size(); ++x)
            if (row[x] != 0)
                return false;
        return true;
    }

    void Code(std::uint8_t first, std::uint8_t second)
    {
        out_.push_back(static_cast<char>(first));
        out_.push_back(static_cast<char>(second));
    }

    void EncodeRow(const std::vector<std::uint32_t>& row)
    {
        // Pixels after the last non-white one are left to the end of line.
        std::size_t width = row.size();
        while (width > 0 && row[width - 1] == 0)
            --width;
        std::size_t x = 0;
        std::vector<std::uint32_t> literal;
        auto flushLiteral = [&] {
            std::size_t i = 0;
            while (literal.size() - i >= 3) {
                const std::size_t n = std::min<std::size_t>(literal.size() - i, 255);
                Literal(literal.data() + i, n);
                i += n;
            }
            for (; i < literal.size(); ++i)
                Run(1, literal[i], literal[i]);
            literal.clear();
        };
        while (x < width) {
            // A long white stretch: skip it with a delta.
            std::size_t white = 0;
            while (x + white < width && row[x + white] == 0)
                ++white;
            if (white >= 6) {
                flushLiteral();
                for (std::size_t left = white; left > 0;) {
                    const std::size_t step = std::min<std::size_t>(left, 255);
                    Code(0, 2);
                    Code(static_cast<std::uint8_t>(step), 0);
                    left -= step;
                }
                x += white;
                continue;
            }
            // A run of one value, or (4 bits) of two alternating values.
            const std::uint32_t a = row[x];
            const std::uint32_t b = fourBits_ && x + 1 < width ? row[x + 1] : a;
            std::size_t run = 1;
            while (x + run < width && run < 255 && row[x + run] == (run % 2 == 0 ? a : b))
                ++run;
            if (run >= 3) {
                flushLiteral();
                Run(run, a, b);
                x += run;
                continue;
            }
            literal.push_back(row[x]);
            ++x;
        }
        flushLiteral();
    }

    void Run(std::size_t count, std::uint32_t a, std::uint32_t b)
    {
        Code(static_cast<std::uint8_t>(count),
             static_cast<std::uint8_t>(fourBits_ ? (a << 4 | b) : a));
    }

    void Literal(const std::uint32_t* values, std::size_t count)
    {
        Code(0, static_cast<std::uint8_t>(count));
        std::string bytes;
        if (fourBits_) {
            for (std::size_t i = 0; i < count; i += 2)
                bytes.push_back(static_cast<char>(values[i] << 4 | (i + 1 < count ? values[i + 1] : 0)));
        } else {
            for (std::size_t i = 0; i < count; ++i)
                bytes.push_back(static_cast<char>(values[i]));
        }
        if (bytes.size() % 2 != 0)
            bytes.push_back('\0');
        out_ += bytes;
    }

    const bool fourBits_;
    std::string out_;
};

} // namespace

std::string EncodeRunLength(const std::vector<std::vector<std::uint32_t>>& rows, int bitCount)
{
    return RunLengthWriter(bitCount == 4).Encode(rows);
}

std::string CodedSheet(int bitCount, std::int32_t width, std::int32_t height, std::string codes,
                       const std::vector<std::uint32_t>& palette)
{
    RawSheet sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.bitCount = static_cast<std::uint16_t>(bitCount);
    sheet.compression = bitCount == 8 ? 1 : 2;
    sheet.palette = palette;
    sheet.pixels = std::move(codes);
    return WriteRawSheet(sheet);
}

std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

} // namespace tavo::testing
