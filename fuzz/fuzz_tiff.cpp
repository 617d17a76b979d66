// Fuzz target for the TIFF reader: reads the input's pages, counts each and
// decodes its rows for a viewer. Beyond the sanitizers' findings it stops on:
// - a failure message that is empty or longer than one line,
// - a page size outside the 32-bit pixel count, a count above the pixel total,
// - progress that runs backwards or past its total,
// - a count and a row decoding that disagree (in the count or in the failure).
#include <cstdint>
#include <cstdio>
#include <string>

#include "error.h"
#include "fuzz_checks.h"
#include "byte_source.h"
#include "tiff/tiff_reader.h"

namespace {

constexpr const char* kName = "fuzz_tiff";
constexpr std::size_t kPagesChecked = 4;
constexpr std::int64_t kPixelsChecked = 1 << 22;

struct Outcome {
    bool failed = false;
    std::string message;
    std::uint64_t black = 0;
};

Outcome Count(const tavo::ByteSource& file, const tavo::tiff::TiffPage& page)
{
    Outcome outcome;
    std::uint64_t last = 0;
    try {
        outcome.black = tavo::tiff::CountBlackInPage(
            file, page, [&](std::uint64_t done, std::uint64_t total) {
                if (done < last || done > total || total != std::uint64_t(page.height))
                    fuzz_input::Finding(kName, "progress out of order");
                last = done;
            });
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        fuzz_input::CheckMessage(kName, outcome.message);
    }
    return outcome;
}

Outcome CountShown(const tavo::ByteSource& file, const tavo::tiff::TiffPage& page)
{
    Outcome outcome;
    std::int32_t next = 0;
    try {
        tavo::tiff::DecodePageRows(file, page, [&](std::int32_t y, auto colours) {
            if (y != next++ || colours.size() != std::size_t(page.width))
                fuzz_input::Finding(kName, "rows out of order or of the wrong width");
            for (const std::uint32_t colour : colours)
                outcome.black += colour == 0;
        });
        if (page.width > 0 && next != page.height)
            fuzz_input::Finding(kName, "not every row was visited");
    } catch (const tavo::Error& e) {
        outcome.failed = true;
        outcome.message = e.what();
        fuzz_input::CheckMessage(kName, outcome.message);
    }
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read from memory: no scratch file, nothing left behind.
    const tavo::MemorySource file(std::string(reinterpret_cast<const char*>(data), size));
    tavo::tiff::TiffLayout layout;
    try {
        layout = tavo::tiff::ReadTiffLayout(file);
    } catch (const tavo::Error& e) {
        fuzz_input::CheckMessage(kName, e.what());
        return 0;
    }
    if (layout.pages.empty() || layout.pages.size() > tavo::tiff::kMaxDirectories)
        fuzz_input::Finding(kName, "a layout without pages or with too many");
    for (std::size_t i = 0; i < layout.pages.size() && i < kPagesChecked; ++i) {
        const tavo::tiff::TiffPage& page = layout.pages[i];
        const std::int64_t pixels = std::int64_t{page.width} * page.height;
        if (page.width < 0 || page.height < 0 || pixels > INT32_MAX)
            fuzz_input::Finding(kName, "a size outside the 32-bit pixel count");
        if (pixels > kPixelsChecked)
            continue;
        const Outcome counted = Count(file, page);
        if (!counted.failed && counted.black > std::uint64_t(pixels))
            fuzz_input::Finding(kName, "more written pixels than pixels");
        const Outcome shown = CountShown(file, page);
        if (counted.failed != shown.failed || counted.message != shown.message
            || (!counted.failed && counted.black != shown.black)) {
            std::fprintf(stderr, "count: %d %s %llu; rows: %d %s %llu\n", counted.failed,
                         counted.message.c_str(), (unsigned long long)counted.black,
                         shown.failed, shown.message.c_str(), (unsigned long long)shown.black);
            fuzz_input::Finding(kName, "the count and the row decoding disagree");
        }
    }
    return 0;
}
