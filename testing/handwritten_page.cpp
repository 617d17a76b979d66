// make-pages: writes sample handwritten pages as BMP files for the speed
// comparison with other tools, and prints each page's exact number of
// pure-black pixels, the figure every tool must reproduce.
//
//   make-pages [--dpi 600|300] [--pages N] [--forms 1bit,8bit,24bit,rle8] [--seed N] DIR
//
// Prints one line per file written: "<path> <black pixels> <width> <height>".
//
// A page is first drawn as one byte per pixel, the ink level: 0 pure black,
// 255 paper. Lines of cursive-like writing are stamped with a round pen whose
// core is pure black and whose rim fades through dark greys; some pixels inside
// the strokes are near-black (1) as a scanner leaves them, and there is dust.
// Every form of a page is written from that one raster and holds the same pure
// blacks:
//   1bit   table (0,0,0) then (255,255,255); only level 0 is set, the rest is paper
//   8bit   256 greys, index = level, so near-blacks stay (1,1,1), (2,2,2), ...
//   24bit  level as grey, level 1 spread over (0,0,1), (1,0,0), (1,1,1), ...
//   rle8   run-length coded, 256 greys in reverse (index 0 white, index 255 black),
//          so only a reader that looks at the table counts right
//
// The pages are written straight rather than through the test sheet writer:
// its mask holds black or not, while these pages need grey rims around the
// strokes, and a page of 35 million pixels must be written in well under a
// second.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Deterministic on every platform: the standard distributions are not.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Uniform() { return double(Next() >> 11) * 0x1.0p-53; } // [0, 1)
    double Uniform(double low, double high) { return low + (high - low) * Uniform(); }
    int Int(int low, int high) { return low + int(Next() % std::uint64_t(high - low + 1)); }
    bool Chance(double p) { return Uniform() < p; }

private:
    std::uint64_t state_;
};

// A cheap hash of a pixel's place, for choices that must not depend on the
// order in which pixels are visited.
std::uint32_t PlaceHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + seed) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

struct Page {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> ink; // row-major, top row first; 0 = pure black

    std::uint8_t* Row(int y) { return ink.data() + std::size_t(y) * width; }
};

// A round pen: a pure-black core and a rim of dark greys, kept as a list of
// offsets so that stamping is a short loop of min() operations.
struct Pen {
    struct Dot {
        int dx, dy;
        std::uint8_t level;
    };
    int reach = 0;
    std::vector<Dot> dots;
};

Pen MakePen(double radius, double rim)
{
    Pen pen;
    pen.reach = int(std::ceil(radius + rim));
    for (int dy = -pen.reach; dy <= pen.reach; ++dy) {
        for (int dx = -pen.reach; dx <= pen.reach; ++dx) {
            const double d = std::sqrt(double(dx * dx + dy * dy));
            if (d <= radius) {
                pen.dots.push_back({dx, dy, 0});
            } else if (d <= radius + rim) {
                // 1 right at the core's edge, fading out to about 160.
                const double t = (d - radius) / rim;
                pen.dots.push_back({dx, dy, std::uint8_t(1 + std::lround(159 * t))});
            }
        }
    }
    return pen;
}

class Scribe {
public:
    Scribe(Page& page, int dpi, std::uint64_t seed)
        : page_(page), scale_(dpi / 600.0), random_(seed)
    {
        // Pens from a fine to a broad ballpoint, about 0.2 to 0.4 mm wide.
        for (int i = 0; i < 8; ++i) {
            pens_.push_back(MakePen((2.2 + 0.3 * i) * scale_, 2.0 * scale_));
        }
    }

    void WritePage()
    {
        const double left = 700 * scale_, right = page_.width - 450 * scale_;
        const double top = 650 * scale_, bottom = page_.height - 600 * scale_;
        const double pitch = 236 * scale_; // 1 cm between lines
        const double xHeight = 70 * scale_;

        for (double baseline = top + pitch; baseline < bottom; baseline += pitch) {
            if (random_.Chance(0.04)) {
                continue; // a blank line between paragraphs
            }
            const double indent = random_.Chance(0.15) ? 250 * scale_ : 0;
            const double end = right - random_.Uniform(0, random_.Chance(0.2) ? 2000 : 300) * scale_;
            const double slope = random_.Uniform(-0.012, 0.012);
            double x = left + indent + random_.Uniform(0, 40) * scale_;
            while (x < end) {
                const double y = baseline + (x - left) * slope + random_.Uniform(-8, 8) * scale_;
                const double wordEnd = WriteWord(x, y, xHeight * random_.Uniform(0.9, 1.1), end);
                x = wordEnd + random_.Uniform(45, 110) * scale_;
            }
        }
        ScatterDust();
    }

private:
    // A word is one continuous cursive stroke through control points that swing
    // between the baseline and the x-height, now and then up to an ascender or
    // down to a descender, with small loops; then dots and crossbars.
    double WriteWord(double x, double baseline, double xHeight, double limit)
    {
        const int letters = random_.Int(1, 9);
        const Pen& pen = pens_[std::size_t(random_.Int(2, 5))];
        const double slant = random_.Uniform(0.15, 0.3);
        std::vector<double> px, py;
        double cx = x;
        px.push_back(cx);
        py.push_back(baseline - xHeight * 0.2);
        for (int i = 0; i < letters && cx < limit; ++i) {
            const double width = random_.Uniform(42, 68) * scale_;
            int strokes = random_.Int(2, 4);
            for (int s = 0; s < strokes; ++s) {
                const bool up = (s % 2) == 0;
                double h;
                if (up) {
                    h = random_.Chance(0.18) ? xHeight * random_.Uniform(2.0, 2.5)
                                             : xHeight * random_.Uniform(0.85, 1.1);
                } else {
                    h = random_.Chance(0.1) ? -xHeight * random_.Uniform(0.9, 1.3)
                                            : random_.Uniform(-4, 4) * scale_;
                }
                cx += width / strokes * random_.Uniform(0.6, 1.5);
                // A small loop backwards now and then.
                const double back = random_.Chance(0.2) ? -random_.Uniform(10, 22) * scale_ : 0;
                px.push_back(cx + back + slant * h);
                py.push_back(baseline - h);
            }
        }
        px.push_back(cx + 15 * scale_);
        py.push_back(baseline - xHeight * 0.3);
        DrawCurve(px, py, pen);

        // Dots over i's and crossbars of t's.
        for (int i = 0, n = random_.Int(0, 2); i < n; ++i) {
            const double dx = random_.Uniform(x, cx);
            const double dy = baseline - xHeight * random_.Uniform(1.4, 1.8);
            if (random_.Chance(0.5)) {
                Stamp(dx, dy, pen);
                Stamp(dx + 2 * scale_, dy - 2 * scale_, pen);
            } else {
                const double length = random_.Uniform(30, 70) * scale_;
                DrawCurve({dx, dx + length * 0.5, dx + length},
                          {dy + 30 * scale_, dy + 28 * scale_, dy + 26 * scale_}, pen);
            }
        }
        return cx;
    }

    // A Catmull-Rom spline through the points, stamped at steps of about a
    // third of the pen's core.
    void DrawCurve(const std::vector<double>& px, const std::vector<double>& py, const Pen& pen)
    {
        const double step = std::max(1.0, pen.reach / 4.0);
        const std::size_t n = px.size();
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::size_t i0 = i == 0 ? 0 : i - 1, i3 = std::min(n - 1, i + 2);
            const double x0 = px[i0], x1 = px[i], x2 = px[i + 1], x3 = px[i3];
            const double y0 = py[i0], y1 = py[i], y2 = py[i + 1], y3 = py[i3];
            const double length = std::hypot(x2 - x1, y2 - y1) * 1.3 + 1;
            const int steps = int(length / step) + 1;
            for (int k = 0; k <= steps; ++k) {
                const double t = double(k) / steps, t2 = t * t, t3 = t2 * t;
                const double x = 0.5 * (2 * x1 + (-x0 + x2) * t + (2 * x0 - 5 * x1 + 4 * x2 - x3) * t2
                                        + (-x0 + 3 * x1 - 3 * x2 + x3) * t3);
                const double y = 0.5 * (2 * y1 + (-y0 + y2) * t + (2 * y0 - 5 * y1 + 4 * y2 - y3) * t2
                                        + (-y0 + 3 * y1 - 3 * y2 + y3) * t3);
                Stamp(x, y, pen);
            }
        }
    }

    void Stamp(double fx, double fy, const Pen& pen)
    {
        const int x = int(std::lround(fx)), y = int(std::lround(fy));
        if (x - pen.reach < 0 || y - pen.reach < 0 || x + pen.reach >= page_.width
            || y + pen.reach >= page_.height) {
            return;
        }
        std::uint8_t* centre = page_.Row(y) + x;
        for (const Pen::Dot& dot : pen.dots) {
            std::uint8_t& p = centre[std::ptrdiff_t(dot.dy) * page_.width + dot.dx];
            p = std::min(p, dot.level);
        }
    }

    // Specks of dust and toner: some pure black, most near-black or grey.
    void ScatterDust()
    {
        const int specks = int(4000 * scale_ * scale_);
        for (int i = 0; i < specks; ++i) {
            const int x = random_.Int(0, page_.width - 4), y = random_.Int(0, page_.height - 4);
            const int size = random_.Int(1, 3);
            const double kind = random_.Uniform();
            const std::uint8_t level = kind < 0.2 ? 0 : kind < 0.6 ? 1 : std::uint8_t(random_.Int(2, 90));
            for (int dy = 0; dy < size; ++dy) {
                for (int dx = 0; dx < size; ++dx) {
                    std::uint8_t& p = page_.Row(y + dy)[x + dx];
                    p = std::min(p, level);
                }
            }
        }
    }

    Page& page_;
    double scale_;
    Random random_;
    std::vector<Pen> pens_;
};

// Thin ink: a few per cent of the stroke cores come out near-black, not black.
void ThinTheInk(Page& page, std::uint32_t seed)
{
    for (int y = 0; y < page.height; ++y) {
        std::uint8_t* row = page.Row(y);
        for (int x = 0; x < page.width; ++x) {
            if (row[x] == 0 && PlaceHash(std::uint32_t(x), std::uint32_t(y), seed) % 32 == 0) {
                row[x] = 1;
            }
        }
    }
}

std::int64_t CountBlack(const Page& page)
{
    return std::count(page.ink.begin(), page.ink.end(), std::uint8_t(0));
}

// --- Writing BMP files -------------------------------------------------------

void Put16(std::string& out, std::uint16_t v)
{
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}

void Put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(char((v >> (8 * i)) & 0xFF));
    }
}

// The 14-byte file header, the 40-byte information header and the colour table.
std::string Headers(const Page& page, int dpi, int bitsPerPixel, std::uint32_t compression,
                    const std::vector<std::uint32_t>& table, std::uint32_t imageSize)
{
    const std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(table.size());
    const std::uint32_t pixelsPerMetre = std::uint32_t(std::lround(dpi / 0.0254));
    std::string out;
    out += "BM";
    Put32(out, offset + imageSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, std::uint32_t(page.width));
    Put32(out, std::uint32_t(page.height)); // positive: bottom row first
    Put16(out, 1);
    Put16(out, std::uint16_t(bitsPerPixel));
    Put32(out, compression);
    Put32(out, imageSize);
    Put32(out, pixelsPerMetre);
    Put32(out, pixelsPerMetre);
    Put32(out, std::uint32_t(table.size()));
    Put32(out, 0);
    for (std::uint32_t entry : table) {
        Put32(out, entry); // blue, green, red, reserved
    }
    return out;
}

std::uint32_t Grey(int level)
{
    const auto v = std::uint32_t(level);
    return v | v << 8 | v << 16;
}

class File {
public:
    explicit File(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_) {
            throw std::runtime_error("cannot create " + path);
        }
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~File()
    {
        if (file_) {
            std::fclose(file_);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    void Write(const void* data, std::size_t size)
    {
        if (std::fwrite(data, 1, size, file_) != size) {
            throw std::runtime_error("cannot write " + path_);
        }
    }
    void Write(const std::string& bytes) { Write(bytes.data(), bytes.size()); }
    void Close()
    {
        const int failed = std::fclose(file_);
        file_ = nullptr;
        if (failed != 0) {
            throw std::runtime_error("cannot write " + path_);
        }
    }

private:
    std::string path_;
    std::FILE* file_;
};

std::size_t Stride(int width, int bitsPerPixel)
{
    return (std::size_t(width) * bitsPerPixel + 31) / 32 * 4;
}

void WriteMono1(Page& page, int dpi, const std::string& path)
{
    const std::size_t stride = Stride(page.width, 1);
    File file(path);
    file.Write(Headers(page, dpi, 1, 0, {Grey(0), Grey(255)}, std::uint32_t(stride * page.height)));
    std::vector<std::uint8_t> row(stride);
    for (int y = page.height - 1; y >= 0; --y) {
        std::fill(row.begin(), row.end(), 0);
        const std::uint8_t* ink = page.Row(y);
        for (int x = 0; x < page.width; ++x) {
            if (ink[x] != 0) {
                row[std::size_t(x) >> 3] |= std::uint8_t(0x80 >> (x & 7)); // index 1: paper
            }
        }
        file.Write(row.data(), row.size());
    }
    file.Close();
}

void WriteGray8(Page& page, int dpi, const std::string& path)
{
    const std::size_t stride = Stride(page.width, 8);
    std::vector<std::uint32_t> table;
    for (int i = 0; i < 256; ++i) {
        table.push_back(Grey(i));
    }
    File file(path);
    file.Write(Headers(page, dpi, 8, 0, table, std::uint32_t(stride * page.height)));
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = page.height - 1; y >= 0; --y) {
        std::memcpy(row.data(), page.Row(y), std::size_t(page.width));
        file.Write(row.data(), row.size());
    }
    file.Close();
}

void WriteRgb24(Page& page, int dpi, const std::string& path)
{
    // Level 1 in seven ways, none of them black: blue, green, red order.
    static constexpr std::uint8_t nearBlack[7][3] = {
        {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    const std::size_t stride = Stride(page.width, 24);
    File file(path);
    file.Write(Headers(page, dpi, 24, 0, {}, std::uint32_t(stride * page.height)));
    std::vector<std::uint8_t> row(stride, 0);
    for (int y = page.height - 1; y >= 0; --y) {
        const std::uint8_t* ink = page.Row(y);
        std::uint8_t* out = row.data();
        for (int x = 0; x < page.width; ++x, out += 3) {
            const std::uint8_t level = ink[x];
            if (level == 1) {
                const std::uint8_t* c = nearBlack[PlaceHash(std::uint32_t(x), std::uint32_t(y), 7) % 7];
                out[0] = c[0];
                out[1] = c[1];
                out[2] = c[2];
            } else {
                out[0] = out[1] = out[2] = level;
            }
        }
        file.Write(row.data(), row.size());
    }
    file.Close();
}

// Run-length coding, 8 bits: repeats as (count, index) pairs, other stretches
// of three or more as absolute runs padded to a 16-bit boundary, each row
// closed by an end-of-line and the picture by an end-of-bitmap.
void EncodeRle8Row(const std::uint8_t* index, int width, std::string& out)
{
    int x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 255 && index[x + run] == index[x]) {
            ++run;
        }
        if (run >= 3) {
            out.push_back(char(run));
            out.push_back(char(index[x]));
            x += run;
            continue;
        }
        // A literal stretch: up to the next repeat of three.
        int end = x;
        while (end < width && end - x < 255) {
            if (end + 2 < width && index[end] == index[end + 1] && index[end] == index[end + 2]) {
                break;
            }
            ++end;
        }
        const int length = end - x;
        if (length < 3) {
            for (int i = 0; i < length; ++i) {
                out.push_back(1);
                out.push_back(char(index[x + i]));
            }
        } else {
            out.push_back(0);
            out.push_back(char(length));
            out.append(reinterpret_cast<const char*>(index + x), std::size_t(length));
            if (length % 2 != 0) {
                out.push_back(0);
            }
        }
        x = end;
    }
    out.push_back(0);
    out.push_back(0); // end of line
}

void WriteRle8(Page& page, int dpi, const std::string& path)
{
    std::vector<std::uint32_t> table;
    for (int i = 0; i < 256; ++i) {
        table.push_back(Grey(255 - i)); // black is the last entry
    }
    std::string body;
    body.reserve(std::size_t(page.width) * page.height / 8);
    std::vector<std::uint8_t> index(std::size_t(page.width));
    for (int y = page.height - 1; y >= 0; --y) {
        const std::uint8_t* ink = page.Row(y);
        for (int x = 0; x < page.width; ++x) {
            index[std::size_t(x)] = std::uint8_t(255 - ink[x]);
        }
        EncodeRle8Row(index.data(), page.width, body);
    }
    body.push_back(0);
    body.push_back(1); // end of bitmap
    File file(path);
    file.Write(Headers(page, dpi, 8, 1, table, std::uint32_t(body.size())));
    file.Write(body);
    file.Close();
}

struct Form {
    const char* name;
    void (*write)(Page&, int, const std::string&);
};

constexpr Form kForms[] = {
    {"1bit", WriteMono1},
    {"8bit", WriteGray8},
    {"24bit", WriteRgb24},
    {"rle8", WriteRle8},
};

[[noreturn]] void Usage(const char* message)
{
    std::fprintf(stderr,
                 "make-pages: %s\n"
                 "usage: make-pages [--dpi 600|300] [--pages N] [--forms 1bit,8bit,24bit,rle8] "
                 "[--seed N] DIR\n",
                 message);
    std::exit(2);
}

int ParseNumber(std::string_view text, const char* what)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0) {
        Usage((std::string("bad ") + what).c_str());
    }
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    int dpi = 600, pages = 1, seed = 1;
    std::vector<const Form*> forms;
    std::string folder;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--dpi" && hasValue) {
            dpi = ParseNumber(argv[++i], "dpi");
        } else if (arg == "--pages" && hasValue) {
            pages = ParseNumber(argv[++i], "page count");
        } else if (arg == "--seed" && hasValue) {
            seed = ParseNumber(argv[++i], "seed");
        } else if (arg == "--forms" && hasValue) {
            std::string_view list = argv[++i];
            while (!list.empty()) {
                const std::string_view name = list.substr(0, list.find(','));
                list.remove_prefix(std::min(list.size(), name.size() + 1));
                const auto found = std::find_if(std::begin(kForms), std::end(kForms),
                                                [&](const Form& f) { return name == f.name; });
                if (found == std::end(kForms)) {
                    Usage("unknown form");
                }
                forms.push_back(found);
            }
        } else if (!arg.starts_with("--") && folder.empty()) {
            folder = arg;
        } else {
            Usage("bad arguments");
        }
    }
    if (folder.empty()) {
        Usage("no folder given");
    }
    if (forms.empty()) {
        for (const Form& form : kForms) {
            forms.push_back(&form);
        }
    }

    try {
        // A4, 210 x 297 mm, in the sizes scanners give it: 4960 x 7016 at 600 dpi.
        Page page;
        page.width = int(210 / 25.4 * dpi);
        page.height = int(std::lround(297 / 25.4 * dpi));
        for (int n = 1; n <= pages; ++n) {
            page.ink.assign(std::size_t(page.width) * page.height, 255);
            const std::uint64_t pageSeed = std::uint64_t(seed) * 1000003u + std::uint64_t(n);
            Scribe(page, dpi, pageSeed).WritePage();
            ThinTheInk(page, std::uint32_t(pageSeed));
            const std::int64_t black = CountBlack(page);
            for (const Form* form : forms) {
                char name[64];
                std::snprintf(name, sizeof name, "/p%d-%s-%02d.bmp", dpi, form->name, n);
                const std::string path = folder + name;
                form->write(page, dpi, path);
                std::printf("%s %lld %d %d\n", path.c_str(), static_cast<long long>(black), page.width,
                            page.height);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-pages: %s\n", e.what());
        return 1;
    }
    return 0;
}
