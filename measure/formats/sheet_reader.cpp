/*
 * Supplies what a format's page or reader falls back on when it overrides nothing, and the tally
 * shared by pages counted row by row. The empty tallies tell the caller to work from the page's
 * colours instead. TallyCountedRows passes two callbacks into a reader's own count, so one
 * decoding gives both the black pixels and the histogram.
 */
#include "measure/formats/sheet_reader.h"

#include "measure/io/byte_source.h"
#include "measure/pixels/packed_histogram.h"
#include "measure/pixels/pass_steps.h"

namespace tavo {

// Visits nothing, which matches RowsComeInPasses being false by default; a page that answers true
// there must override this too.
void ReaderPage::VisitStoredRows(const Region&, const PassRowVisitor&, std::stop_token) const {}

std::optional<SheetTally> ReaderPage::Tally(const std::function<void()>&) const
{
    return std::nullopt;
}

std::optional<SheetTally> ReaderPage::TallyRegion(const Region&, bool,
                                                  const std::function<void()>&) const
{
    return std::nullopt;
}

std::optional<SheetTally> ReaderPage::TallyRegionLumas(const Region&,
                                                       const std::function<std::int32_t()>&) const
{
    return std::nullopt;
}

FilePage::FilePage(std::unique_ptr<const ByteSource> file) : file_(std::move(file)) {}

// Defined here because the header only declares ByteSource, and deleting it needs the complete
// type.
FilePage::~FilePage() = default;

std::uint64_t FilePage::FileBytes() const
{
    return file_->Size();
}

std::size_t SheetReader::Pages(const ByteSource&) const
{
    return 1;
}

PassProgress RowsAsColumns(std::int32_t width, const PassProgress& progress)
{
    const auto columns = static_cast<std::uint64_t>(width);
    // Captures copies, so the result may outlive both arguments. At width 100, 3 rows of 50 become
    // 300 of 5000.
    return [progress, columns](std::uint64_t done, std::uint64_t total) {
        progress(done * columns, total * columns);
    };
}

SheetTally TallyCountedRows(
    std::int32_t width, std::uint64_t fileBytes, const std::function<void()>& step,
    const std::function<std::uint64_t(const PassProgress&, const CountedRowTap&)>& count)
{
    PassSteps steps(width, 8 * fileBytes, step);
    const PassProgress progress = RowsAsColumns(
        width, [&steps](std::uint64_t done, std::uint64_t total) { steps.Progress(done, total); });
    PackedHistogram histogram;
    const auto tap = [&histogram, width](const PackedForm& form, const std::uint8_t* row,
                                         std::uint32_t first, std::uint32_t every) {
        histogram.AddRow(form, row, static_cast<std::uint32_t>(width), first, every);
    };
    const std::uint64_t black = count(progress, tap);
    steps.Finish();
    return {static_cast<std::int32_t>(black), histogram.Histogram()};
}

} // namespace tavo
