// An interlaced PNG is decoded once for each view a viewer asks for: the
// passes of the decoder are counted by the bytes it reads, never timed. A
// view can be stopped, and then ends soon.
#include <gtest/gtest.h>

#include <stop_token>

#include "measure/io/byte_source.h"
#include "measure/sheet_rows.h"
#include "testing/png_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// An interlaced grey picture of the pattern, and the pattern.
struct Interlaced {
    Mask mask;
    std::string bytes;
};

Interlaced InterlacedPicture(std::int32_t width, std::int32_t height, int bits)
{
    Interlaced picture{PatternMask(width, height), {}};
    PngPicture drawing;
    drawing.width = static_cast<std::uint32_t>(width);
    drawing.height = static_cast<std::uint32_t>(height);
    drawing.bits = bits;
    drawing.interlaced = true;
    drawing.values.reserve(picture.mask.black.size());
    for (const bool black : picture.mask.black)
        drawing.values.push_back(black ? 0 : (1u << bits) - 1);
    picture.bytes = PngBytes(drawing);
    return picture;
}

// Loads the picture from a tallying source; the count of decoder passes a
// view took is what it read over the file's length, rounded.
struct Tallied {
    SheetPicture picture;
    const TallyingSource* source = nullptr;

    explicit Tallied(const std::string& bytes)
    {
        auto tallying = std::make_unique<TallyingSource>(bytes);
        source = tallying.get();
        LoadSheet(picture, std::move(tallying), "interlaced.png");
    }

    template <typename View>
    double Passes(View&& view)
    {
        source->read = 0;
        view();
        return static_cast<double>(source->read) / static_cast<double>(source->Size());
    }
};

// Tells every pixel of a region once, black or not.
class Tally final : public SheetPixelSink, public SheetSpanSink {
public:
    Tally(std::int32_t width, std::int32_t height)
        : seen_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)), width_(width)
    {
    }

    void Run(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count,
             std::uint32_t colour) override
    {
        for (std::uint32_t i = 0; i < count; ++i)
            See(x + static_cast<std::int32_t>(i * step), y, colour);
    }
    void Colours(std::int32_t x, std::int32_t y, std::uint32_t step,
                 std::span<const std::uint32_t> colours) override
    {
        for (std::size_t i = 0; i < colours.size(); ++i)
            See(x + static_cast<std::int32_t>(i * step), y, colours[i]);
    }
    void Run(std::int32_t x, std::int32_t y, std::uint32_t count, std::uint32_t colour) override
    {
        Run(x, y, 1, count, colour);
    }
    void Colours(std::int32_t x, std::int32_t y, std::span<const std::uint32_t> colours) override
    {
        Colours(x, y, 1, colours);
    }

    std::int64_t black = 0;
    std::int64_t seenTwice = 0;
    std::int64_t calls = 0;
    std::vector<bool> seen_;

private:
    void See(std::int32_t x, std::int32_t y, std::uint32_t colour)
    {
        ++calls;
        const auto at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_)
            + static_cast<std::size_t>(x);
        seenTwice += seen_[at];
        seen_[at] = true;
        black += colour == 0;
    }

    std::int32_t width_;
};

TEST(PngPasses, EveryViewOfAnInterlacedPictureIsOneDecoding)
{
    // 10 MB as stored, more than the 8 MiB the viewer once took a band at a time.
    const std::int32_t width = 3200;
    const std::int32_t height = 3300;
    const Interlaced made = InterlacedPicture(width, height, 8);
    Tallied tallied(made.bytes);
    const std::int64_t black = CountMask(made.mask);
    EXPECT_NEAR(tallied.Passes([&] { EXPECT_EQ(CountWrittenPixels(tallied.picture, {}), black); }),
                1.0, 0.01);

    std::int64_t rowsBlack = 0;
    EXPECT_NEAR(tallied.Passes([&] {
        VisitSheetRows(tallied.picture, [&](std::int32_t, std::span<const std::uint32_t> colours) {
            rowsBlack += std::count(colours.begin(), colours.end(), 0u);
        });
    }), 1.0, 0.01);
    EXPECT_EQ(rowsBlack, black);

    for (const SheetRegion region : {SheetRegion{0, 0, width, height},
                                     SheetRegion{1001, 1203, 517, 333},
                                     SheetRegion{0, height - 1, width, 1}}) {
        SCOPED_TRACE(std::to_string(region.left) + "," + std::to_string(region.top));
        // At most one: the decoding stops after the last pass's last row of the window.
        Tally inOrder(width, height);
        EXPECT_LE(tallied.Passes([&] { VisitSheetRegion(tallied.picture, region, inOrder); }),
                  1.01);
        Tally stored(width, height);
        EXPECT_LE(tallied.Passes([&] { VisitSheetPixels(tallied.picture, region, stored); }),
                  1.01);
        for (const Tally* tally : {&inOrder, &stored}) {
            std::int64_t inside = 0;
            std::int64_t blackInside = 0;
            for (std::int32_t y = region.top; y < region.top + region.height; ++y)
                for (std::int32_t x = region.left; x < region.left + region.width; ++x) {
                    const auto at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
                    inside += tally->seen_[at];
                    blackInside += made.mask.black[at];
                }
            EXPECT_EQ(inside, std::int64_t{region.width} * region.height);
            EXPECT_EQ(tally->seenTwice, 0);
            EXPECT_EQ(tally->black, blackInside);
        }
    }
}

TEST(PngPasses, PixelsInStoredOrderTakeOneDecodingWhateverTheSize)
{
    // 25 MB as stored, more than the 16 MiB a window is gathered in at a time.
    const std::int32_t width = 5000;
    const std::int32_t height = 5000;
    const Interlaced made = InterlacedPicture(width, height, 8);
    Tallied tallied(made.bytes);
    ASSERT_TRUE(SheetRowsComeInPasses(tallied.picture));
    Tally stored(width, height);
    EXPECT_NEAR(tallied.Passes([&] {
        VisitSheetPixels(tallied.picture, SheetRegion{0, 0, width, height}, stored);
    }), 1.0, 0.01);
    EXPECT_EQ(stored.black, CountMask(made.mask));
    EXPECT_EQ(stored.seenTwice, 0);
}

TEST(PngPasses, AStoppedViewEndsSoon)
{
    const std::int32_t width = 4000;
    const std::int32_t height = 3200;
    const Interlaced made = InterlacedPicture(width, height, 8);
    Tallied tallied(made.bytes);
    ASSERT_GT(made.bytes.size(), 1000000u); // its first reads are a small part of it
    const SheetRegion whole{0, 0, width, height};
    // Stopped before it starts: nothing is told, next to nothing read.
    std::stop_source stopped;
    stopped.request_stop();
    Tally none(width, height);
    EXPECT_LT(tallied.Passes([&] { VisitSheetRegion(tallied.picture, whole, none, stopped.get_token()); }),
              0.05);
    EXPECT_LT(tallied.Passes([&] { VisitSheetPixels(tallied.picture, whole, none, stopped.get_token()); }),
              0.05);
    EXPECT_EQ(none.calls, 0);
    // Stopped from the first rows on: it returns having told no more.
    std::stop_source source;
    std::int32_t rows = 0;
    EXPECT_LT(tallied.Passes([&] {
        VisitSheetRows(
            tallied.picture,
            [&](std::int32_t, std::span<const std::uint32_t>) {
                if (++rows == 3)
                    source.request_stop();
            },
            source.get_token());
    }), 1.01);
    EXPECT_EQ(rows, 3);
    // Stored order, stopped by the sink after its first stretch.
    class StopAtOnce final : public SheetPixelSink {
    public:
        explicit StopAtOnce(std::stop_source& stop) : stop_(stop) {}
        void Run(std::int32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t) override
        {
            stop_.request_stop();
        }
        void Colours(std::int32_t, std::int32_t, std::uint32_t,
                     std::span<const std::uint32_t>) override
        {
            stop_.request_stop();
        }

    private:
        std::stop_source& stop_;
    };
    std::stop_source early;
    StopAtOnce sink(early);
    EXPECT_LT(tallied.Passes([&] { VisitSheetPixels(tallied.picture, whole, sink, early.get_token()); }),
              0.1);
}

} // namespace
