/*
 * Checks how the texts for numbers and dates are derived from a Qt locale and from the environment
 * variables that choose one. The tests follow that path in both directions: some compare the
 * rewritten patterns and names with fixed texts, others format a date with them and compare it
 * with what Qt writes for the same date. The environment is a function over a map, so no test here
 * changes the variables of the process. One fixed date serves throughout.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include <map>
#include <string>

#include "measure/locale/locale_loader.h"
#include "measure/text/date_text.h"

namespace {

// Compares field by field, so that a failure names the field that differs.
void ExpectSame(const tavo::LocaleSettings& actual, const tavo::LocaleSettings& expected)
{
    EXPECT_EQ(actual.decimalSeparator, expected.decimalSeparator);
    EXPECT_EQ(actual.shortDatePattern, expected.shortDatePattern);
    EXPECT_EQ(actual.dateSeparator, expected.dateSeparator);
    EXPECT_EQ(actual.timeSeparator, expected.timeSeparator);
    EXPECT_EQ(actual.longDatePattern, expected.longDatePattern);
    EXPECT_EQ(actual.shortMonthNames, expected.shortMonthNames);
    EXPECT_EQ(actual.longMonthNames, expected.longMonthNames);
    EXPECT_EQ(actual.shortDayNames, expected.shortDayNames);
    EXPECT_EQ(actual.longDayNames, expected.longDayNames);
}

// A Wednesday. The day is above 12, so it cannot pass for a month, and the month has one digit, so
// "m" and "mm" give different texts (1 and 01).
const tavo::CivilDate kDate{2006, 1, 18};

// A Qt date format, the locale's date separator and the pattern expected from the two. An empty
// separator means that no character of the format stands for one.
struct PatternCase {
    const char* format;
    const char* separator;
    const char* pattern;
};

TEST(LocaleSettingsFrom, CAndPosixGiveTheDefaults)
{
    // The expected side is a default-constructed LocaleSettings: for C and POSIX the built-in
    // values must come out unchanged.
    ExpectSame(tavo::LocaleSettingsFrom(QLocale::c()), tavo::LocaleSettings{});
    ExpectSame(tavo::LocaleSettingsFrom(QLocale(QStringLiteral("POSIX"))), tavo::LocaleSettings{});
}

TEST(LocaleSettingsFrom, Italian)
{
    const tavo::LocaleSettings it = tavo::LocaleSettingsFrom(QLocale(QStringLiteral("it_IT")));
    EXPECT_EQ(it.decimalSeparator, ",");
    EXPECT_EQ(it.shortDatePattern, "dd/mm/yy");
    EXPECT_EQ(it.dateSeparator, "/");
    EXPECT_EQ(it.timeSeparator, ":");
    EXPECT_EQ(it.longDatePattern, "dddd d mmmm yyyy");
    EXPECT_EQ(it.shortMonthNames[0], "gen");
    EXPECT_EQ(it.longMonthNames[11], "dicembre");
    EXPECT_EQ(it.shortDayNames[0], "dom");         // Sunday first
    EXPECT_EQ(it.longDayNames[1], "lunedì");
    EXPECT_EQ(it.longDayNames[6], "sabato");
    EXPECT_EQ(tavo::DateToStr(kDate, it), "18/01/06");
}

using Variables = std::map<std::string, std::string>;

// Looks names up in the map and gives a null pointer for one that is absent, as getenv does, while
// a variable set to nothing gives an empty text. The map is held by reference and the pointers
// lead into it, so it must outlive the function returned.
tavo::Environment EnvironmentOf(const Variables& variables)
{
    return [&variables](const char* name) -> const char* {
        const auto found = variables.find(name);
        return found == variables.end() ? nullptr : found->second.c_str();
    };
}

std::string Described(const Variables& variables)
{
    std::string text;
    for (const auto& [name, value] : variables)
        text += name + "=" + value + " ";
    return text;
}

// Each category follows its own variable, with LC_ALL over it and LANG under
// it; a variable set to nothing counts as unset.
TEST(CategoryLocaleName, LcAllThenTheCategoryThenLang)
{
    struct Case {
        Variables environment;
        const char* numeric;
        const char* time;
    };
    // The cases take the rule one step at a time: nothing set, LANG alone, a category over LANG,
    // LC_ALL over both, then empty values, which fall through to the next variable. The last shows
    // that the variables of other categories have no say.
    const Case cases[] = {
        {{}, "C", "C"},
        {{{"LANG", "it_IT.UTF-8"}}, "it_IT.UTF-8", "it_IT.UTF-8"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_TIME", "C"}}, "it_IT.UTF-8", "C"},
        {{{"LANG", "C"}, {"LC_NUMERIC", "de_DE"}}, "de_DE", "C"},
        {{{"LANG", "fr_FR"}, {"LC_NUMERIC", "de_DE"}, {"LC_ALL", "it_IT"}}, "it_IT", "it_IT"},
        {{{"LANG", "fr_FR"}, {"LC_TIME", "de_DE"}, {"LC_ALL", ""}}, "fr_FR", "de_DE"},
        {{{"LANG", ""}, {"LC_TIME", ""}}, "C", "C"},
        {{{"LC_MESSAGES", "it_IT"}, {"LC_MONETARY", "it_IT"}}, "C", "C"},
    };
    for (const Case& c : cases) {
        const tavo::Environment environment = EnvironmentOf(c.environment);
        SCOPED_TRACE(Described(c.environment));
        EXPECT_EQ(tavo::CategoryLocaleName("LC_NUMERIC", environment), c.numeric);
        EXPECT_EQ(tavo::CategoryLocaleName("LC_TIME", environment), c.time);
    }
}

// The decimal separator follows the numeric category alone and the date the
// time category alone; a C or POSIX category gives the built-in texts of its
// part, whatever the other says.
TEST(LocaleSettingsFromEnvironment, EachPartFromItsOwnCategory)
{
    struct Case {
        Variables environment;
        const char* decimalSeparator;
        const char* date;        // 18 January 2006
        const char* longDate;
    };
    // Beyond the order of the variables, these show that "C.UTF-8" counts as C, that an encoding
    // and a modifier such as "@euro" do not hinder the lookup, and that an unknown locale gives
    // the built-in texts.
    const Case cases[] = {
        {{{"LANG", "it_IT.UTF-8"}}, ",", "18/01/06", "mercoled\xC3\xAC 18 gennaio 2006"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_TIME", "C"}}, ",", "1/18/06", "January 18, 2006"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_TIME", "POSIX"}}, ",", "1/18/06", "January 18, 2006"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_NUMERIC", "C.UTF-8"}}, ".", "18/01/06",
         "mercoled\xC3\xAC 18 gennaio 2006"},
        {{{"LC_NUMERIC", "it_IT.UTF-8"}}, ",", "1/18/06", "January 18, 2006"},
        {{{"LC_TIME", "de_DE.UTF-8@euro"}}, ".", "18.01.06", "Mittwoch, 18. Januar 2006"},
        {{{"LANG", "it_IT.UTF-8"}, {"LC_ALL", "C"}}, ".", "1/18/06", "January 18, 2006"},
        {{{"LANG", "qq_QQ.UTF-8"}}, ".", "1/18/06", "January 18, 2006"},
    };
    for (const Case& c : cases) {
        const tavo::Environment environment = EnvironmentOf(c.environment);
        SCOPED_TRACE(Described(c.environment));
        const tavo::LocaleSettings settings = tavo::LocaleSettingsFromEnvironment(environment);
        EXPECT_EQ(settings.decimalSeparator, c.decimalSeparator);
        EXPECT_EQ(tavo::DateToStr(kDate, settings), c.date);
        // The short pattern "dddddd" makes DateToStr write the long date, so the long pattern and
        // the names are tested through the same call. The change is made on a copy.
        tavo::LocaleSettings longForm = settings;
        longForm.shortDatePattern = "dddddd";
        EXPECT_EQ(tavo::DateToStr(kDate, longForm), c.longDate);
    }
}

struct LocaleCase {
    const char* name;
    const char* decimalSeparator;
    // A "/" in the pattern stands for dateSeparator and not for itself. German has "dd/mm/yy" with
    // the separator ".", which writes 18.01.06.
    const char* shortDatePattern;
    const char* dateSeparator;
    const char* timeSeparator;
    const char* longDatePattern;
};

TEST(LocaleSettingsFrom, PatternsAndSeparators)
{
    const LocaleCase cases[] = {
        {"en_US", ".", "m/d/yy", "/", ":", "dddd, mmmm d, yyyy"},
        {"de_DE", ",", "dd/mm/yy", ".", ":", "dddd, d. mmmm yyyy"},
        {"es_ES", ",", "d/m/yy", "/", ":", "dddd, d 'de' mmmm 'de' yyyy"},
        {"fi_FI", ",", "d/m/yyyy", ".", ".", "dddd d. mmmm yyyy"},
        {"sk_SK", ",", "d/ m/ yyyy", ".", ":", "dddd d. mmmm yyyy"},
        {"lt_LT", ",", "yyyy/mm/dd", "-", ":", "yyyy 'm'. mmmm d 'd'., dddd"},
        // A direction mark before each separator is kept but not read as one.
        {"ar_EG", "٫", "d\u200F/m\u200F/yyyy", "/", ":", "dddd، d mmmm yyyy"},
        {"zh_CN", ".", "yyyy/m/d", "/", ":", "yyyy年m月d日dddd"},
    };
    for (const LocaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const tavo::LocaleSettings s = tavo::LocaleSettingsFrom(QLocale(QString::fromUtf8(c.name)));
        EXPECT_EQ(s.decimalSeparator, c.decimalSeparator);
        EXPECT_EQ(s.shortDatePattern, c.shortDatePattern);
        EXPECT_EQ(s.dateSeparator, c.dateSeparator);
        EXPECT_EQ(s.timeSeparator, c.timeSeparator);
        EXPECT_EQ(s.longDatePattern, c.longDatePattern);
    }
}

// Qt writes numbers in the locale's own digits; the date text always in ASCII.
std::string WithAsciiDigits(const QLocale& locale, const QString& text)
{
    // Taken as a whole code point, because the digits of some scripts need two UTF-16 units.
    const char32_t zero = locale.zeroDigit().toUcs4().value(0);
    QString ascii;
    for (const uint c : text.toUcs4()) {
        // The ten digits of a script follow one another, so the distance from its zero is the
        // digit's value: U+0663 less U+0660 is 3 and becomes "3". Other characters pass unchanged.
        const char32_t digit = c >= zero && c <= zero + 9 ? U'0' + (c - zero) : c;
        ascii += QString::fromUcs4(&digit, 1);
    }
    return ascii.toStdString();
}

// Whatever a locale's formats hold, the rewritten patterns give the text that
// Qt itself gives for the same date, in every locale Qt knows.
TEST(LocaleSettingsFrom, PatternsGiveQtsOwnTextInEveryLocale)
{
    const QDate date(kDate.year, kDate.month, kDate.day);
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    // A short or empty list would let the loop pass with little or nothing compared.
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        // C takes the built-in texts and not patterns rewritten from Qt's formats, so Qt's own
        // text is no measure for it.
        if (locale.language() == QLocale::C)
            continue;
        SCOPED_TRACE(locale.name().toStdString());
        tavo::LocaleSettings s = tavo::LocaleSettingsFrom(locale);
        EXPECT_EQ(tavo::DateToStr(kDate, s),
                  WithAsciiDigits(locale, locale.toString(date, QLocale::ShortFormat)));
        s.shortDatePattern = "dddddd";
        EXPECT_EQ(tavo::DateToStr(kDate, s),
                  WithAsciiDigits(locale, locale.toString(date, QLocale::LongFormat)));
    }
}

TEST(DatePatternFromQt, FieldsQuotesAndSeparator)
{
    // A separator found in the format becomes "/", while other text is kept, in quotes where it
    // could be read as a field. In "ddddd" Qt sees a field of four and a new one of one; the empty
    // quotes in "dddd''d" keep them apart. A lone "y" is no field, so "yyy" is "yy" and a literal
    // "y".
    const PatternCase cases[] = {
        {"dd/MM/yyyy", "/", "dd/mm/yyyy"},
        {"dd.MM.yy", ".", "dd/mm/yy"},
        {"dd.MM.yy", "", "dd.mm.yy"},
        {"d/M/yy", "-", "d'/'m'/'yy"},                // a literal "/" that is not the separator
        {"d 'de' MMMM", "", "d 'de' mmmm"},
        {"d''M", "", "d\"'\"m"},                      // Qt's '' is a quote
        {"'it''s' d", "", "'it'\"'s\" d"},
        {"d\"M\"", "", "d'\"'m'\"'"},
        {"H:mm d", "", "'H:mm' d"},                   // not date fields for Qt
        {"ddddd MMMMM", "", "dddd''d mmmm''m"},       // Qt caps a field at four letters
        {"y yyy yyyyy", "", "'y' yy'y' yyyy'y'"},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(tavo::DatePatternFromQt(QString::fromUtf8(c.format), c.separator), c.pattern)
            << c.format;
}

// Rewritten patterns give the text Qt gives for the same format, whatever the
// format holds.
TEST(DatePatternFromQt, GivesQtsOwnText)
{
    const QDate date(kDate.year, kDate.month, kDate.day);
    const char* const formats[] = {
        "d 'day' M 'month'", "d''M", "'it''s' d/M", "dd\"MM\"yy", "ddddd MMMMM yyy y",
        "dddd, d MMMM yyyy", "yyyy-MM-dd", "'unclosed d", "d/M:yy", "abc xyz: ''''",
    };
    // Each format runs with every separator, also with those it does not contain, as the text must
    // not depend on which character was named.
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        for (const char* separator : {"", "/", "-", ":"}) {
            tavo::LocaleSettings settings;
            // With no separator named the settings use "/", so a slash left in the pattern still
            // prints as a slash.
            settings.dateSeparator = separator[0] ? separator : "/";
            settings.shortDatePattern =
                tavo::DatePatternFromQt(QString::fromUtf8(format), separator);
            // Qt's C locale gives English names, which the default settings have too.
            EXPECT_EQ(tavo::DateToStr(kDate, settings),
                      QLocale::c().toString(date, QString::fromUtf8(format)).toStdString())
                << settings.shortDatePattern;
        }
    }
}

} // namespace
