// Fuzz target for the sheet reader: loads the input as a sheet (a .bmp unless
// it starts like a TIFF, a PNG, a JPEG, a PDF, an icon or a metafile), counts it, and decodes
// it for a viewer, whatever size its header claims. Beyond the sanitizers' findings it
// stops on:
// - a failure message that is empty or longer than one line,
// - a size outside 0..2^31-1 pixels, a count above the pixel total,
// - no column step for a sheet with columns, or more than its bytes pay for,
// - a count and the viewer's decoding that disagree (in the count or in the
//   failure), a stretch outside the sheet, rows out of their order; likewise
//   the pixels in stored order, each told once;
// - a read under an ink threshold (pure black and the luma histogram) that
//   disagrees with the count, in the count, the failure or the column steps,
//   or whose histogram does not hold every pixel once.
// Work and memory must follow the input's bytes: run it with libFuzzer's
// -timeout and -rss_limit_mb, which catch a header that is believed.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "measure/errors/error.h"
#include "measure/sheet_kind.h"
#include "measure/sheet.h"
#include "measure/sheet_rows.h"
#include "measure/sheet_tally.h"

namespace {

[[noreturn]] void Finding(const char* what)
{
    std::fprintf(stderr, "fuzz_sheet: %s\n", what);
    std::abort();
}

void CheckMessage(const std::string& message)
{
    if (message.empty() || message.find('\n') != std::string::npos)
        Finding("a failure message that is empty or not one line");
}

const char* ExtensionFor(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t icon[] = {0, 0, 1, 0};
    static const std::uint8_t placeable[] = {0xD7, 0xCD, 0xC6, 0x9A};
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 4 && (std::memcmp(data, "II*", 4) == 0 || std::memcmp(data, "MM\0*", 4) == 0
                      || std::memcmp(data, "II+", 4) == 0 || std::memcmp(data, "MM\0+", 4) == 0))
        return "tif";
    if (size >= 8 && std::memcmp(data, png, 8) == 0)
        return "png";
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return "jpg";
    if (size >= 5 && std::memcmp(data, "%PDF-", 5) == 0)
        return "pdf";
    if (size >= 4 && std::memcmp(data, icon, 4) == 0)
        return "ico";
    if (size >= 4 && std::memcmp(data, placeable, 4) == 0)
        return "wmf";
    if (size >= 44 && data[0] == 1 && data[1] == 0 && data[2] == 0 && data[3] == 0
        && std::memcmp(data + 40, " EMF", 4) == 0)
        return "emf";
    return "bmp";
}

struct Outcome {
    bool failed = false;
    std::string message;
    std::int64_t black = 0;
};

// Counts, with the column steps: one at least for a sheet with columns, and
// no more than the bytes pay for (an icon or metafile with pixels fails before
// its first step). The pass's extra steps come every 256 KiB of pixel data for
// a bitmap, every 256 Ki pixels for rows a library decodes.
Outcome Count(const tavo::SheetPicture& picture, std::size_t size, bool decodedRows)
{
    Outcome outcome;
    std::int64_t steps = 0;
    try {
        outcome.black = tavo::CountWrittenPixels(picture, [&steps] { ++steps; });
        if (picture.Width() > 0 && steps == 0)
            Finding("a sheet with columns got no column step");
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        CheckMessage(outcome.message);
    }
    // Plain rows pay for every column (at least a bit each), codes for one a
    // byte; beyond that, one every 256 KiB (or Ki pixels) and the one at the end.
    const std::int64_t bytes = static_cast<std::int64_t>(size);
    const std::int64_t pass =
        decodedRows ? std::int64_t{picture.Width()} * picture.Height() : bytes;
    if (steps > std::min<std::int64_t>(picture.Width(), 8 * bytes) + pass / (256 * 1024) + 2)
        Finding("more column steps than the file's bytes pay for");
    return outcome;
}

// The viewer's way: the whole sheet as stretches of rows.
class ShownBlack final : public tavo::SheetSpanSink {
public:
    explicit ShownBlack(const tavo::SheetPicture& picture)
        : width_(picture.Width()), height_(picture.Height())
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        Check(x, y, count);
        if (colour == 0)
            black_ += count;
    }

    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        Check(x, y, colours.size());
        for (const std::uint32_t colour : colours)
            black_ += colour == 0;
    }

    std::int64_t Black() const { return black_; }

private:
    void Check(std::int32_t x, std::int32_t y, std::uint64_t count)
    {
        if (count == 0 || x < 0 || y < 0 || y >= height_
            || static_cast<std::int64_t>(x) + static_cast<std::int64_t>(count) > width_)
            Finding("a stretch outside the sheet");
        // Rows come in one direction, and a row never comes back.
        if (lastY_ >= 0 && y != lastY_) {
            const int direction = y > lastY_ ? 1 : -1;
            if (direction_ != 0 && direction != direction_)
                Finding("rows out of their order");
            direction_ = direction;
        }
        lastY_ = y;
    }

    const std::int64_t width_;
    const std::int64_t height_;
    std::int64_t black_ = 0;
    std::int32_t lastY_ = -1;
    int direction_ = 0;
};

Outcome CountShownBlack(const tavo::SheetPicture& picture)
{
    Outcome outcome;
    try {
        ShownBlack sink(picture);
        tavo::VisitSheetRegion(picture, {0, 0, picture.Width(), picture.Height()}, sink);
        outcome.black = sink.Black();
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        CheckMessage(outcome.message);
    }
    return outcome;
}

// The viewer's way when it needs only sums: every pixel once, in the order the
// file stores them (an interlaced PNG pass by pass).
class StoredBlack final : public tavo::SheetPixelSink {
public:
    explicit StoredBlack(const tavo::SheetPicture& picture)
        : width_(picture.Width()), height_(picture.Height())
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
             std::uint32_t colour) override
    {
        Check(x, y, step, count);
        if (colour == 0)
            black_ += count;
    }

    void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                 std::span<const std::uint32_t> colours) override
    {
        Check(x, y, step, colours.size());
        for (const std::uint32_t colour : colours)
            black_ += colour == 0;
    }

    std::int64_t Black() const { return black_; }
    std::int64_t Told() const { return told_; }

private:
    void Check(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint64_t count)
    {
        if (count == 0 || step == 0 || x < 0 || y < 0 || y >= height_
            || static_cast<std::int64_t>(x) + static_cast<std::int64_t>((count - 1) * step)
                >= width_)
            Finding("pixels in stored order outside the sheet");
        told_ += static_cast<std::int64_t>(count);
    }

    const std::int64_t width_;
    const std::int64_t height_;
    std::int64_t black_ = 0;
    std::int64_t told_ = 0;
};

Outcome CountStoredBlack(const tavo::SheetPicture& picture, bool wholly)
{
    Outcome outcome;
    try {
        StoredBlack sink(picture);
        tavo::VisitSheetPixels(picture, {0, 0, picture.Width(), picture.Height()}, sink);
        outcome.black = sink.Black();
        if (wholly && sink.Told() != std::int64_t{picture.Width()} * picture.Height())
            Finding("pixels in stored order not each told once");
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        CheckMessage(outcome.message);
    }
    return outcome;
}

// The row visitor holds whole rows (a block of them for codes): every row of a
// small sheet, the first rows of a tall one, none of a sheet wider than 2^20.
Outcome CountVisitedBlack(const tavo::SheetPicture& picture)
{
    struct Enough { };
    const std::int64_t width = picture.Width();
    const bool whole = width * picture.Height() <= (1 << 22);
    Outcome outcome;
    std::int32_t nextRow = 0;
    try {
        tavo::VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
            if (y != nextRow++ || colours.size() != static_cast<std::size_t>(width))
                Finding("rows out of order or of the wrong width");
            for (const std::uint32_t colour : colours)
                outcome.black += colour == 0;
            if (!whole && nextRow == 4)
                throw Enough{};
        });
        if (width > 0 && nextRow != picture.Height())
            Finding("not every row was visited");
    } catch (const Enough&) {
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        CheckMessage(outcome.message);
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    tavo::SheetPicture picture;
    const std::string name = std::string("sheet.") + ExtensionFor(data, size);
    try {
        tavo::LoadSheetFromMemory(picture, std::string(reinterpret_cast<const char*>(data), size),
                                  name);
    } catch (const tavo::Error& e) {
        CheckMessage(e.what());
        if (picture.Width() != 0 || picture.Height() != 0)
            Finding("a failed load changed the picture");
        return 0;
    }

    // A bitmap's pixel total fits 32 bits; an icon or metafile never gets as
    // far as a total (its count fails), so its size need only be positive.
    const std::int64_t width = picture.Width();
    const std::int64_t height = picture.Height();
    const tavo::SheetKind kind = tavo::KindOfPath(name);
    const bool decodedRows = kind == tavo::SheetKind::Tiff || kind == tavo::SheetKind::Png;
    const bool bitmap = kind == tavo::SheetKind::Bitmap || decodedRows;
    if (width < 0 || height < 0 || (bitmap && width * height > INT32_MAX))
        Finding("a size outside the 32-bit pixel count");

    const Outcome counted = Count(picture, size, decodedRows);
    if (!counted.failed && (counted.black < 0 || counted.black > width * height))
        Finding("more written pixels than pixels");

    // The viewer must agree with the count, pixel for pixel, failure for failure.
    const Outcome shown = CountShownBlack(picture);
    if (counted.failed != shown.failed || counted.message != shown.message
        || counted.black != shown.black)
        Finding("the count and the viewer's decoding disagree");
    // Pixels in stored order, likewise; every one told once when the sheet's
    // run-length codes do not leave some unset.
    const bool everyPixel = decodedRows;
    const Outcome stored = CountStoredBlack(picture, everyPixel && !counted.failed);
    if (counted.failed != stored.failed || counted.message != stored.message
        || counted.black != stored.black)
        Finding("the count and the pixels in stored order disagree");
    // Rows a library decodes come until the damage is met: a failed pass's
    // black pixels so far are no figure.
    if (width <= (1 << 20)) {
        const Outcome visited = CountVisitedBlack(picture);
        const bool whole = width * height <= (1 << 22);
        // A large picture's visit stops after its first rows: damage below
        // them, which a library meets only when it decodes there, fails the
        // count alone.
        const bool stoppedEarly = !whole && decodedRows && !visited.failed;
        const bool sameEnd =
            counted.failed == visited.failed && counted.message == visited.message;
        if ((!sameEnd && !stoppedEarly)
            || (whole && !counted.failed && counted.black != visited.black))
            Finding("the count and the row visitor disagree");
    }

    // Under a threshold the same read gives the histogram beside the count.
    {
        Outcome tallied;
        std::int64_t steps = 0;
        std::uint64_t pixels = 0;
        try {
            const tavo::SheetTally tally = tavo::TallySheet(picture, [&steps] { ++steps; });
            tallied.black = tally.black;
            pixels = tally.histogram.Total();
        } catch (const tavo::Error& e) {
            tallied.failed = true;
            tallied.message = e.what();
        }
        if (tallied.failed != counted.failed || tallied.message != counted.message
            || tallied.black != counted.black)
            Finding("the count and the read under a threshold disagree");
        if (!tallied.failed && bitmap && pixels != static_cast<std::uint64_t>(width * height))
            Finding("a histogram that does not hold every pixel once");
        const std::int64_t bytes = static_cast<std::int64_t>(size);
        const std::int64_t pass = decodedRows ? width * height : bytes;
        if (steps > std::min<std::int64_t>(width, 8 * bytes) + pass / (256 * 1024) + 2)
            Finding("more column steps under a threshold than the file's bytes pay for");
    }

    if (!counted.failed && bitmap && width * height > 0) {
        const tavo::SheetFigures figures = tavo::FormSheetFigures(
            static_cast<std::int32_t>(counted.black), picture.Width(), picture.Height());
        if (!(figures.Ratio >= 0 && figures.Ratio <= 1))
            Finding("a ratio outside 0..1");
    }
    return 0;
}
