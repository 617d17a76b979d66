#include "measure/sheet_tally.h"

#include <algorithm>
#include <array>
#include <optional>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/loaded_picture.h"
#include "measure/pixels/luma.h"
#include "measure/pixels/pass_steps.h"
#include "measure/sheet_rows.h"

namespace tavo {

namespace {

std::uint8_t LumaOfColour(std::uint32_t colour)
{
    if (colour > 0xFFFFFFu)
        return 255; // no colour at all: blank paper
    return pixels::LumaOfRgb(colour >> 16, colour >> 8 & 0xFF, colour & 0xFF);
}

// The steps of a pass over pixels told in any order: they follow the share of
// the pixels told so far, but in the file's bytes, as the count's do.
class PixelsTold {
public:
    PixelsTold(PassSteps& steps, std::uint64_t total, std::uint64_t fileBytes)
        : steps_(steps), total_(total), fileBytes_(std::max<std::uint64_t>(fileBytes, 1))
    {
    }

    void Told(std::uint64_t pixels)
    {
        done_ += pixels;
        const auto bytes = static_cast<std::uint64_t>(
            static_cast<unsigned __int128>(std::min(done_, total_)) * fileBytes_ / total_);
        steps_.Progress(bytes, fileBytes_);
    }

    // The pixels not told (none, from a sound reader).
    std::uint64_t Untold() const { return done_ < total_ ? total_ - done_ : 0; }

private:
    PassSteps& steps_;
    const std::uint64_t total_;
    const std::uint64_t fileBytes_;
    std::uint64_t done_ = 0;
};

// Any other sheet: its pixels' colours. The steps follow the share of the
// pixels told so far, but in the file's bytes, as the count's do: run-length
// codes may claim far more pixels than their bytes hold.
class ColourTally final : public SheetPixelSink {
public:
    ColourTally(PassSteps& steps, std::uint64_t total, std::uint64_t fileBytes)
        : told_(steps, total, fileBytes)
    {
    }

    void Run(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t count,
             std::uint32_t colour) override
    {
        if (colour == 0)
            black_ += count;
        histogram_.bins[LumaOfColour(colour)] += count;
        told_.Told(count);
    }

    void Colours(std::int32_t, std::int32_t, std::uint32_t,
                 std::span<const std::uint32_t> colours) override
    {
        // Neighbours are mostly of one colour (the paper): its luma is kept,
        // and the pixels go to four part histograms in turn, so that one bin
        // is not added to at every pixel.
        std::uint32_t lastColour = lastColour_;
        std::uint8_t lastLuma = lastLuma_;
        std::uint64_t black = 0;
        std::size_t i = 0;
        for (const std::uint32_t colour : colours) {
            black += colour == 0;
            if (colour != lastColour) {
                lastColour = colour;
                lastLuma = LumaOfColour(colour);
            }
            ++parts_[i++ & 3][lastLuma];
        }
        lastColour_ = lastColour;
        lastLuma_ = lastLuma;
        black_ += black;
        told_.Told(colours.size());
    }

    // Pixels a reader never tells (none should be) are blank paper.
    SheetTally Tally() const
    {
        SheetTally tally{static_cast<std::int32_t>(black_), histogram_};
        for (const auto& part : parts_) {
            for (std::size_t bin = 0; bin < part.size(); ++bin)
                tally.histogram.bins[bin] += part[bin];
        }
        tally.histogram.bins[255] += told_.Untold();
        return tally;
    }

private:
    PixelsTold told_;
    std::uint64_t black_ = 0;
    pixels::LumaHistogram histogram_;
    std::array<std::array<std::uint64_t, 256>, 4> parts_{};
    std::uint32_t lastColour_ = 0xFFFFFFFFu; // no colour at all, whose luma is 255
    std::uint8_t lastLuma_ = 255;
};

// The pure black alone of the pixels told.
class BlackTally final : public SheetPixelSink {
public:
    BlackTally(PassSteps& steps, std::uint64_t total, std::uint64_t fileBytes)
        : told_(steps, total, fileBytes)
    {
    }

    void Run(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t count,
             std::uint32_t colour) override
    {
        if (colour == 0)
            black_ += count;
        told_.Told(count);
    }

    void Colours(std::int32_t, std::int32_t, std::uint32_t,
                 std::span<const std::uint32_t> colours) override
    {
        std::uint64_t black = 0;
        for (const std::uint32_t colour : colours)
            black += colour == 0;
        black_ += black;
        told_.Told(colours.size());
    }

    std::uint64_t Black() const { return black_; }

private:
    PixelsTold told_;
    std::uint64_t black_ = 0;
};

} // namespace

SheetTally TallySheet(const SheetPicture& picture, const std::function<void()>& afterEachColumn)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || loaded->width == 0)
        return {};
    if (loaded->height == 0) {
        PassSteps(loaded->width, 0, afterEachColumn).Finish();
        return {};
    }
    if (!loaded->page)
        throw Error(messages::kNotABitmap); // at the first pixel, before any step
    if (std::optional<SheetTally> tally = loaded->page->Tally(afterEachColumn))
        return *tally;

    PassSteps steps(loaded->width, loaded->page->ColourSteps(), afterEachColumn);
    const std::uint64_t total =
        static_cast<std::uint64_t>(loaded->width) * static_cast<std::uint64_t>(loaded->height);
    ColourTally tally(steps, total, loaded->page->FileBytes());
    VisitSheetPixels(picture, SheetRegion{0, 0, loaded->width, loaded->height}, tally);
    steps.Finish();
    return tally.Tally();
}

SheetTally TallySheetRegion(const SheetPicture& picture, const SheetRegion& region,
                            const std::function<void()>& afterEachColumn)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || region.width == 0)
        return {};
    if (region.height == 0) {
        PassSteps(region.width, 0, afterEachColumn).Finish();
        return {};
    }
    if (!loaded->page)
        throw Error(messages::kNotABitmap);
    if (std::optional<SheetTally> tally =
            loaded->page->TallyRegion(region, true, afterEachColumn))
        return *tally;
    // A page whose lumas are not its colours': pure black as for every sheet.
    if (std::optional<SheetTally> tally = loaded->page->TallyRegionLumas(
            region, [&] { return CountBlackInRegion(picture, region, afterEachColumn); }))
        return *tally;
    PassSteps steps(region.width, loaded->page->ColourSteps(), afterEachColumn);
    const std::uint64_t total =
        static_cast<std::uint64_t>(region.width) * static_cast<std::uint64_t>(region.height);
    ColourTally tally(steps, total, loaded->page->FileBytes());
    VisitSheetPixels(picture, region, tally);
    steps.Finish();
    return tally.Tally();
}

bool RegionBlackIsFast(const SheetPicture& picture)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    return loaded && loaded->page && loaded->page->RegionBlackIsFast();
}

std::int32_t CountBlackInRegion(const SheetPicture& picture, const SheetRegion& region,
                                const std::function<void()>& afterEachColumn)
{
    const std::shared_ptr<const LoadedPicture> loaded = SheetPictureAccess::Loaded(picture);
    if (!loaded || region.width == 0)
        return 0;
    if (region.height == 0) {
        PassSteps(region.width, 0, afterEachColumn).Finish();
        return 0;
    }
    if (!loaded->page)
        throw Error(messages::kNotABitmap);
    if (std::optional<SheetTally> tally =
            loaded->page->TallyRegion(region, false, afterEachColumn))
        return tally->black;
    PassSteps steps(region.width, loaded->page->ColourSteps(), afterEachColumn);
    const std::uint64_t total =
        static_cast<std::uint64_t>(region.width) * static_cast<std::uint64_t>(region.height);
    BlackTally tally(steps, total, loaded->page->FileBytes());
    VisitSheetPixels(picture, region, tally);
    steps.Finish();
    return static_cast<std::int32_t>(tally.Black());
}

} // namespace tavo
