// Fuzz target for the PNG reader: reads the input's header, counts its pixels
// and decodes its rows for a viewer. Beyond the sanitizers' findings it stops on:
// - a failure message that is empty or longer than one line,
// - a size outside the 32-bit pixel count, a count above the pixel total,
// - progress that runs backwards or past its total,
// - a count and a row decoding that disagree (in the count or in the failure).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "measure/errors/error.h"
#include "measure/formats/png/png_reader.h"
#include "measure/io/byte_source.h"

namespace {

constexpr const char* kName = "fuzz_png";
constexpr std::int64_t kPixelsChecked = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read from memory: no scratch file, nothing left behind.
    const tavo::MemorySource file(std::string(reinterpret_cast<const char*>(data), size));
    tavo::png::PngLayout layout;
    try {
        layout = tavo::png::ReadPngLayout(file);
    } catch (const tavo::Error& e) {
        fuzz_input::CheckMessage(kName, e.what());
        return 0;
    }
    const std::int64_t pixels = std::int64_t{layout.width} * layout.height;
    if (layout.width <= 0 || layout.height <= 0 || pixels > INT32_MAX)
        fuzz_input::Finding(kName, "a size outside the 32-bit pixel count");
    if (pixels > kPixelsChecked)
        return 0;
    const fuzz_input::Outcome counted = fuzz_input::Counted(kName, [&] {
        return tavo::png::CountBlackInPng(file, layout, fuzz_input::OrderedProgress(kName));
    });
    fuzz_input::CheckCount(kName, pixels, counted);
    const fuzz_input::Outcome shown = fuzz_input::Shown(
        kName, layout.width, layout.height,
        [&](const auto& visit) { tavo::png::DecodePngRows(file, layout, visit); });
    fuzz_input::CheckAgreement(kName, counted, shown);
    return 0;
}
