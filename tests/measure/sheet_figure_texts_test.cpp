/*
 * Checks the six lines that put a sheet's figures into words: FormSheetFigures works out the
 * numbers, and SheetFigureTexts writes them with the decimal separator of the locale in force.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "measure/sheet.h"
#include "measure/sheet_figure_texts.h"
#include "measure/text/locale_settings.h"

namespace {

using tavo::SheetFigureTexts;

class SheetFigureTextsTest : public ::testing::Test {
protected:
    // Restores the default settings, so a comma set by one test does not reach the next.
    void TearDown() override { tavo::SetLocaleSettings(tavo::LocaleSettings{}); }
};

TEST_F(SheetFigureTextsTest, WordsTheFiguresAsTheReportDoes)
{
    // 2 / 3 is the ratio, divided by 0.5 it gives the VoK, and times 1000 the mVoK, each written
    // to 15 significant digits.
    const tavo::SheetFigures figures = tavo::FormSheetFigures(2, 3, 1);
    const std::vector<std::string> expected = {
        "Larghezza immagine: 3px",
        "Altezza immagine: 1px",
        "Nero: 2 px",
        "Totale: 3 px",
        "Rapporto scritto / foglio: 0.666666666666667",
        "Lisanza: 1.33333333333333 VoK = 1333.33333333333 mVoK",
    };
    EXPECT_EQ(SheetFigureTexts(3, 1, figures), expected);
}

TEST_F(SheetFigureTextsTest, FollowsTheLocaleInForce)
{
    tavo::LocaleSettings comma;
    comma.decimalSeparator = ",";
    tavo::SetLocaleSettings(comma);
    // Exactly half of 34799360 pixels, so the figures come out without trailing zeros.
    const std::vector<std::string> texts = SheetFigureTexts(4960, 7016, tavo::FormSheetFigures(17399680, 4960, 7016));
    ASSERT_EQ(texts.size(), 6u);
    EXPECT_EQ(texts[0], "Larghezza immagine: 4960px");
    EXPECT_EQ(texts[1], "Altezza immagine: 7016px");
    EXPECT_EQ(texts[2], "Nero: 17399680 px");
    EXPECT_EQ(texts[3], "Totale: 34799360 px");
    EXPECT_EQ(texts[4], "Rapporto scritto / foglio: 0,5");
    EXPECT_EQ(texts[5], "Lisanza: 1 VoK = 1000 mVoK");

    const std::vector<std::string> small = SheetFigureTexts(3, 1, tavo::FormSheetFigures(2, 3, 1));
    EXPECT_EQ(small[4], "Rapporto scritto / foglio: 0,666666666666667");
}

} // namespace
