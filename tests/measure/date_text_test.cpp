#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "measure/text/date_text.h"

namespace {

const tavo::CivilDate kDate{2006, 1, 18};   // a Wednesday

std::string Format(const std::string& pattern, tavo::LocaleSettings settings = {})
{
    settings.shortDatePattern = pattern;
    return tavo::DateToStr(kDate, settings);
}

struct PatternCase {
    const char* pattern;
    const char* text;
};

TEST(DateToStr, PatternPieces)
{
    const PatternCase cases[] = {
        {"dd/mm/yyyy", "18/01/2006"},
        {"m/d/yy", "1/18/06"},
        {"d.m.yyyy", "18.1.2006"},           // the full stop is a plain character
        {"DD/MM/YYYY", "18/01/2006"},        // upper case reads as lower case
        {"dD-Mm-yY", "18-01-06"},            // so a mixed run is one token
        {"ddd dddd", "Wed Wednesday"},
        {"mmm mmmm mmmmmmm", "Jan January January"},
        {"y yy yyy yyyyyy", "06 06 2006 2006"},
        {"'dd/mm' \"it's\" d", "dd/mm it's 18"},
        {"d 'open to the end", "18 open to the end"},
        {"d:m", "18:1"},
        {"h:nn a/p, d", "h:nn a/p, 18"},     // other letters are copied as they stand
        {"", ""},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(Format(c.pattern), c.text) << c.pattern;
}

// Day names across leap days, centuries and the ends of the year range. The
// texts were written out with python3's datetime (strftime "%A", "%a", "%B"),
// apart from the calendar arithmetic of the code.
TEST(DateToStr, CalendarDatesAgreeWithLiterals)
{
    struct Case {
        tavo::CivilDate date;
        const char* text;
    };
    const Case cases[] = {
        {{2006, 1, 22}, "Sunday 22 January 2006, Sun 22/01/06"},
        {{2000, 2, 29}, "Tuesday 29 February 2000, Tue 29/02/00"},
        {{1900, 3, 1}, "Thursday 1 March 1900, Thu 01/03/00"},
        {{1999, 12, 31}, "Friday 31 December 1999, Fri 31/12/99"},
        {{2100, 3, 1}, "Monday 1 March 2100, Mon 01/03/00"},
        {{2024, 12, 31}, "Tuesday 31 December 2024, Tue 31/12/24"},
        {{1, 1, 1}, "Monday 1 January 0001, Mon 01/01/01"},
        {{9999, 12, 31}, "Friday 31 December 9999, Fri 31/12/99"},
    };
    tavo::LocaleSettings settings;
    settings.shortDatePattern = "dddd d mmmm yyyy, ddd dd/mm/yy";
    for (const Case& c : cases)
        EXPECT_EQ(tavo::DateToStr(c.date, settings), c.text) << c.date.year;
}

TEST(DateToStr, SeparatorsComeFromTheSettings)
{
    tavo::LocaleSettings settings;
    settings.dateSeparator = ".";
    settings.timeSeparator = "h";
    EXPECT_EQ(Format("dd/mm/yy", settings), "18.01.06");
    EXPECT_EQ(Format("d:m", settings), "18h1");
    EXPECT_EQ(Format("'/'", settings), "/");
}

TEST(DateToStr, ExpandsThePatternsOneLevelDeep)
{
    tavo::LocaleSettings settings;
    settings.longDatePattern = "dddd d mmmm yyyy";
    EXPECT_EQ(Format("dddddd", settings), "Wednesday 18 January 2006");
    EXPECT_EQ(Format("ddddddddd", settings), "Wednesday 18 January 2006");
    // The short pattern expands itself once; inside, the token gives nothing.
    EXPECT_EQ(Format("[ddddd]", settings), "[[]]");
    settings.longDatePattern = "yyyy<ddddd>";
    EXPECT_EQ(Format("d dddddd", settings), "18 2006<>");
}

TEST(DateToStr, NamesAreTheLocalesTexts)
{
    tavo::LocaleSettings settings;
    settings.shortMonthNames[0] = "gen";
    settings.longMonthNames[0] = "gennaio";
    settings.shortDayNames[3] = "mer";
    settings.longDayNames[3] = "mercoledì";
    EXPECT_EQ(Format("dddd d mmmm yyyy (ddd, mmm)", settings),
              "mercoledì 18 gennaio 2006 (mer, gen)");
}

TEST(DateToStr, AtMost256Characters)
{
    EXPECT_EQ(Format(std::string(300, '-')), std::string(256, '-'));
    std::string accents;
    for (int i = 0; i < 300; ++i)
        accents += "é";
    std::string expected;
    for (int i = 0; i < 256; ++i)
        expected += "é";
    EXPECT_EQ(Format(accents), expected);
}

TEST(DateToStr, UsesTheSettingsInForce)
{
    tavo::LocaleSettings settings;
    settings.shortDatePattern = "dd/mm/yyyy";
    tavo::SetLocaleSettings(settings);
    EXPECT_EQ(tavo::DateToStr(kDate), "18/01/2006");
    tavo::SetLocaleSettings({});
    EXPECT_EQ(tavo::DateToStr(kDate), "1/18/06");
}

TEST(Today, IsTheLocalDate)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const tavo::CivilDate today = tavo::Today();
    // Around midnight the two readings may straddle the change of day.
    if (today.day == local.tm_mday) {
        EXPECT_EQ(today.year, local.tm_year + 1900);
        EXPECT_EQ(today.month, local.tm_mon + 1);
    }
    EXPECT_GE(today.year, 2024);
}

} // namespace
