// Fuzz target for the PDF reader: reads the input's pages, counts each page
// it can measure and decodes its rows for a viewer. Beyond the sanitizers'
// findings it stops on:
// - a failure or refusal message that is empty or longer than one line,
// - a page size outside the 32-bit pixel count, a count above the pixel total,
// - progress that runs backwards or past its total,
// - a count and a row decoding that disagree (in the count or in the failure).
#include <cstdint>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/io/byte_source.h"

namespace {

constexpr const char* kName = "fuzz_pdf";
constexpr std::size_t kPagesChecked = 4;
constexpr std::int64_t kPixelsChecked = 1 << 22;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read from memory: no scratch file, nothing left behind.
    const tavo::MemorySource file(std::string(reinterpret_cast<const char*>(data), size));
    tavo::pdf::PdfLayout layout;
    try {
        layout = tavo::pdf::ReadPdfLayout(file);
    } catch (const tavo::Error& e) {
        fuzz_input::CheckMessage(kName, e.what());
        return 0;
    }
    if (layout.pages.empty() || layout.pages.size() > tavo::pdf::kMaxPages)
        fuzz_input::Finding(kName, "a layout without pages or with too many");
    for (std::size_t i = 0; i < layout.pages.size() && i < kPagesChecked; ++i) {
        const tavo::pdf::PdfPage& page = layout.pages[i];
        if (page.refusal) {
            fuzz_input::CheckMessage(kName, page.refusal->what());
            continue;
        }
        const std::int64_t pixels = std::int64_t{page.width} * page.height;
        if (page.width <= 0 || page.height <= 0 || pixels > INT32_MAX)
            fuzz_input::Finding(kName, "a size outside the 32-bit pixel count");
        if (pixels > kPixelsChecked)
            continue;
        const fuzz_input::Outcome counted = fuzz_input::Counted(kName, [&] {
            return tavo::pdf::CountBlackInPdfPage(
                file, page, fuzz_input::OrderedProgress(kName, std::uint64_t(page.height)));
        });
        fuzz_input::CheckCount(kName, pixels, counted);
        const fuzz_input::Outcome shown = fuzz_input::Shown(
            kName, page.width, page.height,
            [&](const auto& visit) { tavo::pdf::DecodePdfPageRows(file, page, visit); });
        fuzz_input::CheckAgreement(kName, counted, shown);
    }
    return 0;
}
