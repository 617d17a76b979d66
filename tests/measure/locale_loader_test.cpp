#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "date_text.h"
#include "locale_loader.h"

namespace {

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

const tavo::CivilDate kDate{2006, 1, 18};

struct PatternCase {
    const char* format;
    const char* separator;
    const char* pattern;
};

TEST(LocaleSettingsFrom, CAndPosixGiveTheDefaults)
{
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

struct LocaleCase {
    const char* name;
    const char* decimalSeparator;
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
    const char32_t zero = locale.zeroDigit().toUcs4().value(0);
    QString ascii;
    for (const uint c : text.toUcs4()) {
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
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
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
    for (const char* format : formats) {
        SCOPED_TRACE(format);
        for (const char* separator : {"", "/", "-", ":"}) {
            tavo::LocaleSettings settings;
            settings.dateSeparator = separator[0] ? separator : "/";
            settings.shortDatePattern =
                tavo::DatePatternFromQt(QString::fromUtf8(format), separator);
            EXPECT_EQ(tavo::DateToStr(kDate, settings),
                      QLocale::c().toString(date, QString::fromUtf8(format)).toStdString())
                << settings.shortDatePattern;
        }
    }
}

} // namespace
