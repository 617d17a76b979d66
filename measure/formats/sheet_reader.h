#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

#include "measure/pixels/luma_histogram.h"
#include "measure/pixels/packed_rows.h"
#include "measure/pixels/region.h"

// The one shape every format's reader takes. The sheet API (measure/'s root)
// reaches a format only through it, and the table of formats (sheet_kind.cpp)
// names each format's reader: a format is its folder and a line there.
namespace tavo {

class ByteSource;

// A sheet's resolution in pixels per unit length, across and down, with the
// unit's length in micrometres (25400 for an inch, 10000 for a centimetre,
// 1000000 for a metre): a margin in thousandths of a millimetre times the
// resolution over the unit is its pixels, in a single rounding of the
// division.
struct SheetResolution {
    long double across = 0;
    long double down = 0;
    std::int64_t unitMicrometres = 1000000;
};

// What one read of a sheet gives under an ink threshold: its pure-black
// pixels (as the count counts them) and the luma histogram of all its pixels
// (pixels/luma.h), from which the ink at any threshold is a sum.
struct SheetTally {
    std::int32_t black = 0;
    pixels::LumaHistogram histogram;
};

// A loaded page of a measured format: its pixels, read from the bytes it
// keeps. Every way to its pixels decides alike, so a pixel is colour 0 exactly
// when the count counts it. Each call reads the bytes anew; a page is not
// changed by reading it, and may be read from several threads at once.
class ReaderPage {
public:
    virtual ~ReaderPage() = default;

    // The bytes of the file it was loaded from.
    virtual std::uint64_t FileBytes() const = 0;

    // The most column steps a count pays for (PassSteps): the columns for rows
    // that store every pixel, else what the file's bytes pay for.
    virtual std::uint64_t MostSteps() const = 0;
    // The pure-black pixels in one pass, progress told in the measure of
    // MostSteps's steps.
    virtual std::uint64_t CountBlack(const PassProgress& progress) const = 0;

    // Every row, whole, top to bottom, as colours. Stops when visit throws,
    // or (a reader with a stop of its own) returns once stop is requested.
    virtual void VisitRows(const ColourRowVisitor& visit, std::stop_token stop) const = 0;
    // The region's pixels (inside the page) as stretches of rows, in the
    // order the file stores them; returns early once stop is requested.
    virtual void VisitRegion(const Region& region, SpanSink& sink, std::stop_token stop) const = 0;

    // The most column steps a pass over the page's colours pays for: the
    // columns for rows that store every pixel, else (by default) a step per
    // bit of the file.
    virtual std::uint64_t ColourSteps() const { return 8 * FileBytes(); }

    // Whether the rows are stored in passes (an interlaced PNG), each row
    // coming up to four times with other columns; then VisitStoredRows gives
    // the region's pixels pass by pass, every pixel once, in one decoding.
    virtual bool RowsComeInPasses() const { return false; }
    virtual void VisitStoredRows(const Region& region, const PassRowVisitor& visit,
                                 std::stop_token stop) const;

    // The EXIF orientation, 1 (as stored) to 8, of a file that gives one.
    virtual int Orientation() const { return 1; }

    // The resolution the file records; none when it records none (or only an
    // aspect ratio).
    virtual std::optional<SheetResolution> Resolution() const = 0;

    // The page's pure black and luma histogram in a read of the format's own,
    // with the count's column steps; none when the page's colours give them
    // (the sheet layer then tallies the colours of VisitRegion).
    virtual std::optional<SheetTally> Tally(const std::function<void()>& step) const;
    // Likewise for a region, through the count's own kernels (the histogram
    // only when asked); none when the region's colours give them.
    virtual std::optional<SheetTally> TallyRegion(const Region& region, bool histogram,
                                                  const std::function<void()>& step) const;
    // Whether TallyRegion reads a region much faster than the colours would.
    virtual bool RegionBlackIsFast() const { return false; }
    // A region whose lumas are not those of its colours (a JPEG's are the
    // library's grey decoding): its pure black from blackOfColours, then the
    // lumas. None for a page whose lumas are its colours'.
    virtual std::optional<SheetTally> TallyRegionLumas(
        const Region& region, const std::function<std::int32_t()>& blackOfColours) const;
};

// A page read from the file it keeps: the steps of a count paid by the
// file's bits (a library decodes its rows), unless a reader says otherwise.
class FilePage : public ReaderPage {
public:
    explicit FilePage(std::unique_ptr<const ByteSource> file);
    ~FilePage() override;

    std::uint64_t FileBytes() const override;
    std::uint64_t MostSteps() const override { return 8 * FileBytes(); }

protected:
    const ByteSource& File() const { return *file_; }

private:
    const std::unique_ptr<const ByteSource> file_;
};

// What loading a sheet gives: its size, and its pixels, which are none for
// a picture loaded with its size only (an icon, a metafile, an empty file).
struct LoadedPicture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::unique_ptr<const ReaderPage> page;
};

// One format's reader; stateless, one for the program.
class SheetReader {
public:
    // Page `page` (1 for a file of one sheet) of the file, which the page
    // keeps; none when the file holds no such page. Throws Error for a file
    // or page that cannot be loaded.
    virtual std::optional<LoadedPicture> Open(std::unique_ptr<const ByteSource> file,
                                              std::int32_t page) const = 0;
    // The pages a file holds (1 but for documents). Throws as Open does.
    virtual std::size_t Pages(const ByteSource& file) const;

protected:
    ~SheetReader() = default;
};

// The reader of a format whose file is one sheet: its layout as readLayout
// reads it (throwing for what cannot be loaded), its page a Page of the file
// and that layout.
template <typename Page, auto readLayout>
class OneSheetReader final : public SheetReader {
public:
    std::optional<LoadedPicture> Open(std::unique_ptr<const ByteSource> file,
                                      std::int32_t) const override
    {
        const auto layout = readLayout(*file);
        return LoadedPicture{layout.width, layout.height,
                             std::make_unique<Page>(std::move(file), layout)};
    }
};

// A count's progress in rows done, told in the measure of the columns a
// decoded page's steps take: rows times the width.
PassProgress RowsAsColumns(std::int32_t width, const PassProgress& progress);

// The count of a page of decoded rows with each row weighed into the
// histogram as it passes: count(progress, tap) runs the reader's count,
// whose progress is in rows. Steps as the page's count takes them.
SheetTally TallyCountedRows(
    std::int32_t width, std::uint64_t fileBytes, const std::function<void()>& step,
    const std::function<std::uint64_t(const PassProgress&, const CountedRowTap&)>& count);

} // namespace tavo
