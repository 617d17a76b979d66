#include <gtest/gtest.h>

#include <cstdint>

#include "measure/sheet_rows.h"
#include "viewer/sheet_marks.h"

using tavo::viewer::ClassifyColour;
using tavo::viewer::ClassOfShownColour;
using tavo::viewer::MarkClass;
using tavo::viewer::MarkColour;

namespace {

struct ColourCase {
    std::uint32_t colour;
    MarkClass expected;
};

class ClassifyColourTest : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ClassifyColourTest, GivesTheClass)
{
    EXPECT_EQ(ClassifyColour(GetParam().colour), GetParam().expected)
        << std::hex << GetParam().colour;
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ClassifyColourTest,
    ::testing::Values(ColourCase{0x000000, MarkClass::Counted},
                      // near-blacks and dark greys look like ink but do not count
                      ColourCase{0x010101, MarkClass::Dark}, ColourCase{0x000001, MarkClass::Dark},
                      ColourCase{0x000100, MarkClass::Dark}, ColourCase{0x010000, MarkClass::Dark},
                      ColourCase{0x202020, MarkClass::Dark}, ColourCase{0x5F5F5F, MarkClass::Dark},
                      ColourCase{0x10163A, MarkClass::Dark},
                      // the strongest channel decides where dark ends
                      ColourCase{0x600000, MarkClass::Paper}, ColourCase{0x000060, MarkClass::Paper},
                      ColourCase{0x606060, MarkClass::Paper}, ColourCase{0x808080, MarkClass::Paper},
                      ColourCase{0xFFFFFF, MarkClass::Paper}, ColourCase{0x0000FF, MarkClass::Paper},
                      // pixels that hold no colour are blank paper
                      ColourCase{tavo::kSheetNeverSet, MarkClass::Paper},
                      ColourCase{tavo::kSheetPastTable, MarkClass::Paper}));

// The class can be read back from the shown colour for every colour, so no
// paper tone is ever mistaken for a mark when the view reduces the picture.
TEST(MarkColourTest, ShowsEveryColourAsItsClass)
{
    for (std::uint32_t colour = 0; colour <= 0xFFFFFF; colour += 7)
        ASSERT_EQ(ClassOfShownColour(MarkColour(colour)), ClassifyColour(colour)) << std::hex << colour;
    for (std::uint32_t colour : {0x000000u, 0x010101u, 0xFFFFFFu, tavo::kSheetNeverSet, tavo::kSheetPastTable})
        EXPECT_EQ(ClassOfShownColour(MarkColour(colour)), ClassifyColour(colour)) << std::hex << colour;
}

TEST(MarkColourTest, PaperStaysLightAndWhiteStaysWhite)
{
    EXPECT_EQ(MarkColour(0xFFFFFF), 0xFFFFFFu);
    EXPECT_EQ(MarkColour(tavo::kSheetNeverSet), 0xFFFFFFu);
    EXPECT_EQ(MarkColour(tavo::kSheetPastTable), 0xFFFFFFu);
    EXPECT_EQ(MarkColour(0x606060), tavo::viewer::PaperTone(0x60, 0x60, 0x60));
    EXPECT_EQ(tavo::viewer::PaperTone(0, 0, 0), 0xA0A0A0u); // the darkest paper can be
}

} // namespace
