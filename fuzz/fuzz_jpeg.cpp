// Fuzz target for the JPEG reader: reads the input's header, counts its pure
// black in the RGB decoding, decodes its rows for a viewer and its grey rows.
// Beyond the sanitizers' findings it stops on:
// - a failure message that is empty or longer than one line,
// - a size outside the 32-bit pixel count, a count above the pixel total,
// - progress that runs backwards or past its total,
// - a count and a row decoding that disagree (in the count or in the failure),
// - a window (its rows above passed over) whose rows or failure differ from
//   the whole pass's,
// - a grey pass that fails otherwise than the count, or a pixel counted black
//   whose luma is not 0.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "measure/errors/error.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"

namespace {

constexpr const char* kName = "fuzz_jpeg";
constexpr std::int64_t kPixelsChecked = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tavo;
    // Read from memory: no scratch file, nothing left behind.
    const MemorySource file(std::string(reinterpret_cast<const char*>(data), size));
    jpeg::JpegLayout layout;
    try {
        layout = jpeg::ReadJpegLayout(file);
    } catch (const Error& e) {
        fuzz_input::CheckMessage(kName, e.what());
        return 0;
    }
    const std::int64_t pixels = std::int64_t{layout.width} * layout.height;
    if (layout.width <= 0 || layout.height <= 0 || pixels > INT32_MAX)
        fuzz_input::Finding(kName, "a size outside the 32-bit pixel count");
    if (pixels > kPixelsChecked)
        return 0;
    const std::uint64_t total = static_cast<std::uint64_t>(layout.height) * (layout.multiScan ? 2 : 1);
    const fuzz_input::Outcome counted = fuzz_input::Counted(kName, [&] {
        return jpeg::CountBlackInJpeg(file, layout, fuzz_input::OrderedProgress(kName, total));
    });
    fuzz_input::CheckCount(kName, pixels, counted);
    const auto width = static_cast<std::size_t>(layout.width);
    std::vector<bool> black(static_cast<std::size_t>(pixels));
    const fuzz_input::Outcome shown = fuzz_input::Shown(
        kName, layout.width, layout.height, [&](const auto& visit) {
            jpeg::DecodeJpegRegion(
                file, layout, jpeg::JpegOutput::Rgb, Region{0, 0, layout.width, layout.height},
                AsColourRows(layout.width, [&](std::int32_t y, auto colours) {
                    for (std::size_t x = 0; x < colours.size(); ++x)
                        black[static_cast<std::size_t>(y) * width + x] = colours[x] == 0;
                    visit(y, colours);
                }));
        });
    fuzz_input::CheckAgreement(kName, counted, shown);
    // A window from a third of the way down, its rows above passed over.
    const std::int32_t top = layout.height / 3;
    const fuzz_input::Outcome window = fuzz_input::Run(kName, [&](fuzz_input::Outcome&) {
        jpeg::DecodeJpegRegion(
            file, layout, jpeg::JpegOutput::Rgb,
            Region{0, top, layout.width, layout.height - top},
            AsColourRows(layout.width, [&](std::int32_t y, auto colours) {
                for (std::size_t x = 0; x < colours.size(); ++x)
                    if (black[static_cast<std::size_t>(y) * width + x] != (colours[x] == 0))
                        fuzz_input::Finding(kName, "a window's rows differ from the whole pass's");
            }));
    });
    if (window.failed != shown.failed || window.message != shown.message)
        fuzz_input::Finding(kName, "a window fails otherwise than the whole pass");
    const fuzz_input::Outcome grey = fuzz_input::Run(kName, [&](fuzz_input::Outcome&) {
        jpeg::ReadJpegRows(file, layout, jpeg::JpegOutput::Grey, {},
                           [&](std::int32_t y, const PackedForm&, const std::uint8_t* row, std::uint32_t) {
                               for (std::size_t x = 0; x < width; ++x)
                                   if (black[static_cast<std::size_t>(y) * width + x] && row[x] != 0)
                                       fuzz_input::Finding(kName, "a black pixel of luma above 0");
                           });
    });
    if (grey.failed != counted.failed || grey.message != counted.message)
        fuzz_input::Finding(kName, "the grey pass fails otherwise than the count");
    return 0;
}
