// Qt's own BMP decoder as an independent second reader: on every generated
// form it must find black exactly where ours does (where run-length codes set
// a pixel at all).
#include <gtest/gtest.h>

#include <QImage>

#include "measure/sheet.h"
#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// Qt's picture as a mask of pure-black pixels (alpha ignored).
Mask QtBlack(const std::string& bytes)
{
    const QImage image = QImage::fromData(
        reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "BMP");
    if (image.isNull())
        return {};
    // Indices Qt left uninitialised may lie past its table: read them as paper.
    const QList<QRgb> table = image.colorTable();
    auto colour = [&](int x, int y) -> QRgb {
        if (table.isEmpty())
            return image.pixel(x, y);
        const int index = image.pixelIndex(x, y);
        return index < table.size() ? table[index] : 0xFFFFFFFF;
    };
    Mask mask = Mask::Blank(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            mask.black[static_cast<std::size_t>(y * image.width() + x)] = (colour(x, y) & 0xFFFFFF) == 0;
    return mask;
}

// Our picture as a mask, and which pixels the run-length codes never set: Qt
// leaves those uninitialised, so only the others can be compared.
struct Ours {
    Mask black;
    std::vector<bool> set;
};

Ours OurBlack(const std::string& bytes)
{
    SheetPicture picture;
    LoadSheetFromMemory(picture, bytes, "sheet.bmp");
    Ours ours{Mask::Blank(picture.Width(), picture.Height()), {}};
    ours.set.assign(ours.black.black.size(), true);
    VisitSheetRows(picture, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        for (std::size_t x = 0; x < colours.size(); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * colours.size() + x;
            ours.black.black[i] = colours[x] == 0;
            ours.set[i] = colours[x] != kSheetNeverSet;
        }
    });
    EXPECT_EQ(CountWrittenPixels(picture, {}), CountMask(ours.black));
    return ours;
}

TEST(SheetAgainstQt, EveryFormReadsAsQtReadsIt)
{
    const Mask mask = PatternMask(37, 11);
    for (const SheetForm form : AllSheetForms()) {
        for (const bool topDown : {false, true}) {
            if (topDown && (IsRunLengthForm(form) || IsCoreForm(form)))
                continue;
            SCOPED_TRACE(std::string(SheetFormName(form)) + (topDown ? " top-down" : ""));
            const std::string file = WriteSheet(mask, form, {topDown, 40});
            const Mask qt = QtBlack(file);
            ASSERT_EQ(qt.width, mask.width) << "Qt cannot read it";
            const Ours ours = OurBlack(file);
            EXPECT_TRUE(ours.black.black == mask.black);
            std::size_t compared = 0;
            for (std::size_t i = 0; i < mask.black.size(); ++i) {
                if (ours.set[i]) {
                    EXPECT_EQ(qt.black[i], ours.black.black[i]) << "pixel " << i;
                    ++compared;
                }
            }
            EXPECT_GT(compared, mask.black.size() / 2);
        }
    }
}

} // namespace
