/*
 * Serves a BMP file as one page. Opening reads the layout from the file once, and the page then
 * keeps that layout beside the byte source it owns. Each question put to the page goes, with both,
 * to the functions that count, decode or tally; the page itself changes no state between calls.
 * Which way a call takes mostly hangs on whether the layout is plain or run-length coded.
 */
#include "measure/formats/bmp/bmp_sheet_reader.h"

#include "measure/formats/bmp/bmp_count.h"
#include "measure/formats/bmp/bmp_region.h"
#include "measure/formats/bmp/bmp_rows.h"
#include "measure/formats/bmp/bmp_tally.h"
#include "measure/io/byte_source.h"
#include "measure/pixels/packed_spans.h"

namespace tavo::bmp {

namespace {

std::int32_t LittleEndian32(const std::uint8_t* bytes)
{
    // Each byte is widened to unsigned first, since a top byte of 128 or more shifted by 24 would
    // not fit a signed int. Bytes 13 0B 00 00 (hex) give 0x0B13, that is 2835.
    return static_cast<std::int32_t>(std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8
                                     | std::uint32_t(bytes[2]) << 16
                                     | std::uint32_t(bytes[3]) << 24);
}

// A bitmap's pixels per metre, from an information header of 40 bytes or more
// (the old 12-byte core header has none).
std::optional<SheetResolution> BitmapResolution(const ByteSource& file)
{
    // 46 bytes reach just past the second resolution field, which starts at 42 and takes 4.
    std::uint8_t header[46];
    if (file.Size() < sizeof header)
        return std::nullopt;
    file.ReadExactlyAt(0, header, sizeof header);
    // Compared as unsigned, so that a size with its top bit set counts as large and not as
    // negative.
    if (static_cast<std::uint32_t>(LittleEndian32(header + 14)) < 40)
        return std::nullopt;
    const std::int32_t across = LittleEndian32(header + 38);
    const std::int32_t down = LittleEndian32(header + 42);
    // Both directions must be positive; one usable value alone gives no resolution.
    if (across <= 0 || down <= 0)
        return std::nullopt;
    return SheetResolution{static_cast<long double>(across), static_cast<long double>(down), 1000000};
}

class BmpPage final : public FilePage {
public:
    BmpPage(std::unique_ptr<const ByteSource> file, const BmpLayout& layout)
        : FilePage(std::move(file)), layout_(layout)
    {
    }

    // All columns for plain rows, one per byte of codes for run-length data.
    std::uint64_t MostSteps() const override
    {
        if (layout_.encoding == Encoding::Plain)
            return static_cast<std::uint64_t>(layout_.width);
        return layout_.dataEnd - layout_.dataOffset;
    }
    std::uint64_t CountBlack(const PassProgress& progress) const override
    {
        return CountBlackInBitmap(File(), layout_, progress);
    }

    void VisitRows(const ColourRowVisitor& visit, std::stop_token) const override
    {
        DecodeRows(File(), layout_, visit);
    }

    void VisitRegion(const Region& region, SpanSink& sink, std::stop_token stop) const override
    {
        // RegionStopped ends the decoding midway and is swallowed below, so a stopped visit
        // returns normally, with the sink holding only the spans it got until then. Other
        // exceptions pass to the caller.
        StoppableSink stoppable(sink, stop);
        try {
            DecodeRegion(File(), layout_, region, stoppable);
        } catch (const RegionStopped&) {
        }
    }

    std::uint64_t ColourSteps() const override
    {
        // One step a column, the same number that the tally of plain rows hands to its PassSteps.
        if (layout_.encoding == Encoding::Plain)
            return static_cast<std::uint64_t>(layout_.width);
        return ReaderPage::ColourSteps();
    }

    std::optional<SheetResolution> Resolution() const override
    {
        return BitmapResolution(File());
    }

    std::optional<SheetTally> Tally(const std::function<void()>& step) const override
    {
        return TallyPlainBitmap(File(), layout_, step);
    }

    std::optional<SheetTally> TallyRegion(const Region& region, bool histogram,
                                          const std::function<void()>& step) const override
    {
        return TallyPlainBitmapRegion(File(), layout_, region, histogram, step);
    }

    bool RegionBlackIsFast() const override
    {
        // The same test as TallyPlainBitmapRegion makes before it reads; keep the two in
        // agreement. Pixels of 8, 16, 24 or 32 bits pass, those of 1 or 4 do not.
        return layout_.encoding == Encoding::Plain && layout_.format.BitCount() % 8 == 0;
    }

private:
    const BmpLayout layout_;
};

class BmpReader final : public SheetReader {
public:
    std::optional<LoadedPicture> Open(std::unique_ptr<const ByteSource> file,
                                      std::int32_t) const override
    {
        if (file->Size() == 0)
            return LoadedPicture{}; // an empty file is an empty picture, 0 x 0
        // Read before the file is moved into the page below, which leaves this pointer empty.
        const BmpLayout layout = ReadBmpLayout(*file);
        return LoadedPicture{layout.width, layout.height,
                             std::make_unique<BmpPage>(std::move(file), layout)};
    }
};

} // namespace

const SheetReader& Reader()
{
    // Built on the first call and kept until the program ends, so the reference stays good for
    // callers that hold on to it.
    static const BmpReader reader;
    return reader;
}

} // namespace tavo::bmp
