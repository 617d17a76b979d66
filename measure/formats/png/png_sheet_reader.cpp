/*
 * Serves a PNG as a single page, whose methods count its black pixels, hand out its rows or
 * regions, and give its resolution. The pixel work goes to the row decoder, which starts a new
 * decoder over the file for each call and checks its size against the layout held here. The
 * resolution comes instead from a separate walk over the chunk headers, which decodes nothing.
 */
#include "measure/formats/png/png_sheet_reader.h"

#include <functional>
#include <string>

#include "measure/formats/png/png_reader.h"
#include "measure/io/byte_source.h"
#include "measure/pixels/packed_spans.h"

namespace tavo::png {

namespace {

std::uint32_t BigEndian32(const std::uint8_t* bytes)
{
    // Widened before the shift: a byte of 0x80 or more, promoted to a signed int, would not fit
    // once shifted by 24.
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16
        | std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// A PNG's pHYs in pixels per metre, from the chunks before its image data.
std::optional<SheetResolution> PngResolution(const ByteSource& file)
{
    std::uint64_t at = 8; // past the signature
    std::uint8_t chunk[9];
    // A chunk takes 12 bytes besides its data (length, type, CRC), so a file cut short ends the
    // walk without an error.
    while (at + 12 <= file.Size()) {
        file.ReadExactlyAt(at, chunk, 8);
        const std::uint32_t length = BigEndian32(chunk);
        const std::string type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (type == "IDAT" || type == "IEND")
            break;
        if (type == "pHYs") {
            // The loop's test covers only 12 bytes from the chunk's start; these 9 data bytes
            // reach to 17.
            if (length != 9 || at + 8 + 9 > file.Size())
                return std::nullopt;
            file.ReadExactlyAt(at + 8, chunk, 9);
            const std::uint32_t across = BigEndian32(chunk);
            const std::uint32_t down = BigEndian32(chunk + 4);
            if (chunk[8] != 1 || across == 0 || down == 0)
                return std::nullopt; // an aspect ratio only
            return SheetResolution{static_cast<long double>(across), static_cast<long double>(down), 1000000};
        }
        // After the signature, IHDR with its 13 data bytes leads from 8 to 33. The 64-bit sum
        // cannot wrap for a 32-bit length.
        at += 12 + std::uint64_t(length);
    }
    return std::nullopt;
}

class PngPage final : public FilePage {
public:
    PngPage(std::unique_ptr<const ByteSource> file, const PngLayout& layout)
        : FilePage(std::move(file)), layout_(layout)
    {
    }

    std::uint64_t CountBlack(const PassProgress& progress) const override
    {
        return CountBlackInPng(File(), layout_, RowsAsColumns(layout_.width, progress));
    }

    void VisitRows(const ColourRowVisitor& visit, std::stop_token stop) const override
    {
        const Region whole{0, 0, layout_.width, layout_.height};
        DecodePngRegion(File(), layout_, whole, AsColourRows(layout_.width, visit), stop);
    }

    void VisitRegion(const Region& region, SpanSink& sink, std::stop_token stop) const override
    {
        // Passed by reference below, so that the decoder feeds this object and not a copy of it.
        PackedSpans spans(region, sink);
        DecodePngRegion(File(), layout_, region, std::ref(spans), stop);
    }

    bool RowsComeInPasses() const override { return layout_.interlaced; }

    void VisitStoredRows(const Region& region, const PassRowVisitor& visit,
                         std::stop_token stop) const override
    {
        DecodePngStoredRows(File(), layout_, region, visit, stop);
    }

    std::optional<SheetResolution> Resolution() const override { return PngResolution(File()); }

    // The count, each decoded row also weighed into the histogram.
    std::optional<SheetTally> Tally(const std::function<void()>& step) const override
    {
        return TallyCountedRows(layout_.width, FileBytes(), step,
                                [this](const PassProgress& progress, const CountedRowTap& tap) {
                                    return CountBlackInPng(File(), layout_, progress, tap);
                                });
    }

private:
    const PngLayout layout_;
};

} // namespace

const SheetReader& Reader()
{
    static const OneSheetReader<PngPage, ReadPngLayout> reader;
    return reader;
}

} // namespace tavo::png
