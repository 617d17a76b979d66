// The viewer's opening and the picture preview decode an interlaced PNG once,
// whatever its size: the decoder's passes are counted by the bytes it reads,
// never timed. A stop requested while they load ends them soon, from within
// the decoding.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <memory>
#include <stop_token>

#include "testing/png_test_files.h"
#include "testing/sheet_test_support.h"
#include "viewer/load_stop.h"
#include "viewer/mark_image.h"
#include "viewer/picture_overview.h"
#include "viewer/viewed_sheet.h"

namespace {

using namespace tavo;
using namespace tavo::testing;
using tavo::viewer::LoadStopped;

// A grey PNG of the mask, interlaced or not.
std::string GreyPng(const Mask& mask, bool interlaced)
{
    PngPicture drawing;
    drawing.width = static_cast<std::uint32_t>(mask.width);
    drawing.height = static_cast<std::uint32_t>(mask.height);
    drawing.bits = 8;
    drawing.interlaced = interlaced;
    drawing.values.reserve(mask.black.size());
    for (std::size_t i = 0; i < mask.black.size(); ++i)
        drawing.values.push_back(mask.black[i] ? 0 : 96 + static_cast<std::uint32_t>(i % 160));
    return PngBytes(drawing);
}

// Bytes that tally what is read of them, and request a stop once a share of
// them has been read (never, by default).
class StoppingSource final : public ByteSource {
public:
    StoppingSource(std::string bytes, std::stop_source stop, double stopAfter)
        : bytes_(std::move(bytes)), stop_(std::move(stop)),
          stopAfter_(static_cast<std::uint64_t>(stopAfter * static_cast<double>(bytes_.Size())))
    {
    }
    std::uint64_t Size() const override { return bytes_.Size(); }
    void ReadExactlyAt(std::uint64_t offset, std::uint8_t* into, std::size_t n) const override
    {
        read += n;
        if (read >= stopAfter_)
            stop_.request_stop();
        bytes_.ReadExactlyAt(offset, into, n);
    }
    mutable std::atomic<std::uint64_t> read = 0;

private:
    MemorySource bytes_;
    mutable std::stop_source stop_;
    const std::uint64_t stopAfter_;
};

struct Loaded {
    SheetPicture picture;
    const StoppingSource* source = nullptr;

    Loaded(const std::string& bytes, std::stop_source stop = std::stop_source(std::nostopstate),
           double stopAfter = 1e9)
    {
        auto stopping = std::make_unique<StoppingSource>(bytes, std::move(stop), stopAfter);
        source = stopping.get();
        LoadSheet(picture, std::move(stopping), "sheet.png");
    }

    // How many times over the file a view read it.
    template <typename View>
    double Passes(View&& view)
    {
        source->read = 0;
        view();
        return static_cast<double>(source->read) / static_cast<double>(source->Size());
    }
};

TEST(ViewerPasses, OpeningAndPreviewDecodeAnInterlacedPictureOnce)
{
    // 17 MB as stored, more than the 16 MiB a region of an interlaced picture
    // is gathered in at a time.
    const Mask mask = PatternMask(4200, 4100);
    const std::string interlaced = GreyPng(mask, true);
    Loaded loaded(interlaced);
    ASSERT_TRUE(SheetRowsComeInPasses(loaded.picture));

    viewer::ViewedSheet sheet;
    EXPECT_NEAR(loaded.Passes([&] { sheet = viewer::ViewLoadedSheet(SheetRef{"sheet.png"}, loaded.picture); }),
                1.0, 0.01);
    EXPECT_EQ(sheet.figures.BlackPixels, CountMask(mask));
    const int factor = viewer::OverviewFactor(mask.width, mask.height);
    QImage preview;
    EXPECT_NEAR(loaded.Passes([&] { preview = viewer::BuildPictureOverview(loaded.picture, factor); }),
                1.0, 0.01);
    // A zoomed view's tile, as large as a view asks for.
    QImage tile;
    const QRect region(1000, 1000, 4000, 4000);
    EXPECT_LE(loaded.Passes([&] { tile = viewer::BuildMarkImage(loaded.picture, region, 2); }), 1.01);

    // Gathered in the passes' order, they are what the rows in order give.
    Loaded plain(GreyPng(mask, false));
    ASSERT_FALSE(SheetRowsComeInPasses(plain.picture));
    const viewer::ViewedSheet inOrder = viewer::ViewLoadedSheet(SheetRef{"sheet.png"}, plain.picture);
    EXPECT_EQ(sheet.overview, inOrder.overview);
    EXPECT_EQ(sheet.profiles.rows.counts, inOrder.profiles.rows.counts);
    EXPECT_EQ(sheet.profiles.columns.counts, inOrder.profiles.columns.counts);
    EXPECT_EQ(preview, viewer::BuildPictureOverview(plain.picture, factor));
    EXPECT_EQ(tile, viewer::BuildMarkImage(plain.picture, region, 2));
}

TEST(ViewerPasses, AStopEndsTheLoadFromWithinTheDecoding)
{
    const Mask mask = PatternMask(4000, 4000);
    const std::string interlaced = GreyPng(mask, true);
    ASSERT_GT(interlaced.size(), 2000000u); // read 64 KiB at a time
    const auto stoppedAfter = [&](double share, auto&& view) {
        std::stop_source stop;
        Loaded loaded(interlaced, stop, share);
        return loaded.Passes([&] { EXPECT_THROW(view(loaded.picture, stop.get_token()), LoadStopped); });
    };
    // A stop requested when a fifth of the file has been read ends the load
    // before much more of it is: the first passes of an interlaced picture
    // hold no whole row, so only the decoders see the stop there.
    for (const double share : {0.05, 0.2, 0.6}) {
        SCOPED_TRACE(share);
        EXPECT_LT(stoppedAfter(share, [](const SheetPicture& picture, std::stop_token stop) {
            viewer::ViewLoadedSheet(SheetRef{"sheet.png"}, picture, stop);
        }), share + 0.05);
        EXPECT_LT(stoppedAfter(share, [](const SheetPicture& picture, std::stop_token stop) {
            viewer::BuildPictureOverview(picture, 2, stop);
        }), share + 0.05);
    }
}

} // namespace
