/*
 * Checks the conversions between Extended numbers and text in both directions, and the writing of
 * integers. Tables hold the fixed cases, and the settings that carry the decimal separator are
 * mostly passed in by the caller. Two random runs with fixed seeds add breadth: one brings
 * FloatToStr's text and snprintf's to a normal form and compares them, the other sends whole
 * numbers out through FloatToStr and back through StrToFloat. One test changes the settings in
 * force and ends with the point set.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "measure/errors/error.h"
#include "measure/text/number_text.h"

namespace {

using tavo::Extended;

// Changes one field of the default settings, so kPoint and kComma differ in nothing but the
// separator.
tavo::LocaleSettings WithSeparator(const std::string& separator)
{
    tavo::LocaleSettings settings;
    settings.decimalSeparator = separator;
    return settings;
}

const tavo::LocaleSettings kPoint = WithSeparator(".");
const tavo::LocaleSettings kComma = WithSeparator(",");

// ---- General float text ---------------------------------------------------

struct FloatTextCase {
    Extended value;
    const char* withPoint;
    const char* withComma;
};

constexpr Extended kInf = std::numeric_limits<Extended>::infinity();

// The values that stand for a sheet's figures are exact hex literals, worked
// out apart from the code with python3's fractions: each operation in the
// comment beside them rounded to a 64-bit significand, ties to even.
const FloatTextCase kFloatTexts[] = {
    {0.0L, "0", "0"},
    {-0.0L, "0", "0"},
    {1.0L, "1", "1"},
    {-2.5L, "-2.5", "-2,5"},
    {0x1.999999999999999ap-4L, "0.1", "0,1"}, // 0.05 / 0.5
    {0x1.9p6L, "100", "100"}, // 0.05 / 0.5 * 1000
    {0x1.73faea4ba6785bd4p-10L, "0.00141899161363887", "0,00141899161363887"}, // 12345 / 8699840
    // 12345 / 8699840 / 0.5 * 1000
    {0x1.6b4308cde09189aep1L, "2.83798322727774", "2,83798322727774"},
    {0x1.348d5b6285bad4p-21L, "5.74723213300474E-7", "5,74723213300474E-7"}, // 5 / 8699840
    // 5 / 8699840 / 0.5 * 1000
    {0x1.2d520b3e36987308p-10L, "0.00114944642660095", "0,00114944642660095"},
    {0x1.94855da272862f5ap-7L, "0.012345", "0,012345"}, // 12345 / 1000000
    {0x1.4f8b588e368f0846p-18L, "5E-6", "5E-6"}, // 5 / 1000000
    {0.0001L, "0.0001", "0,0001"},
    {0.00001L, "1E-5", "1E-5"},
    {0x1.5555555555555556p-1L, "0.666666666666667", "0,666666666666667"}, // 2 / 3
    {123456789.123456789L, "123456789.123457", "123456789,123457"},
    {999999999999999.0L, "999999999999999", "999999999999999"},
    {999999999999999.5L, "1E15", "1E15"},
    {1e15L, "1E15", "1E15"},
    {123456789012345678.0L, "1.23456789012346E17", "1,23456789012346E17"},
    {kInf, "INF", "INF"},
    {-kInf, "-INF", "-INF"},
    {std::numeric_limits<Extended>::quiet_NaN(), "NAN", "NAN"},
    {-std::numeric_limits<Extended>::quiet_NaN(), "NAN", "NAN"},
    // A tie at the 16th digit rounds away from zero.
    {0.1234567890123445L, "0.123456789012345", "0,123456789012345"},
    // Fixed notation up to E = 15, padded with zeros.
    {120000000000000.0L, "120000000000000", "120000000000000"},
    {-0.000123L, "-0.000123", "-0,000123"},
    // The far ends of the range, which need all three factors of ten.
    {std::numeric_limits<Extended>::max(), "1.18973149535723E4932", "1,18973149535723E4932"},
    {std::numeric_limits<Extended>::min(), "3.36210314311209E-4932", "3,36210314311209E-4932"},
    {std::numeric_limits<Extended>::denorm_min(), "0", "0"},
    {-1e100L, "-1E100", "-1E100"},
    {1e-100L, "1E-100", "1E-100"},
};

TEST(FloatToStr, TableUnderPointAndComma)
{
    for (const FloatTextCase& c : kFloatTexts) {
        EXPECT_EQ(tavo::FloatToStr(c.value, kPoint), c.withPoint);
        EXPECT_EQ(tavo::FloatToStr(c.value, kComma), c.withComma);
    }
}

TEST(FloatToStr, FollowsTheSettingsInForce)
{
    tavo::SetLocaleSettings(kComma);
    EXPECT_EQ(tavo::FloatToStr(-2.5L), "-2,5");
    // The second call must replace the first; it also leaves the point in force for tests that run
    // later in the same process.
    tavo::SetLocaleSettings(kPoint);
    EXPECT_EQ(tavo::FloatToStr(-2.5L), "-2.5");
}

// A number text in one normal form, "<significant digits>E<exponent>" for
// the value 0.d1d2d3... * 10^exponent, without trailing zeros.
std::string Normalized(std::string text)
{
    int exponent = 0;
    // snprintf writes a small e and FloatToStr a capital one. The exponent has to be read before
    // the erase cuts it off.
    if (const auto e = text.find_first_of("Ee"); e != std::string::npos) {
        exponent = std::stoi(text.substr(e + 1));
        text.erase(e);
    }
    // Only a point is understood, and a minus would be kept as a digit, so the text must be of a
    // positive number written under kPoint.
    const auto point = text.find('.');
    const std::string whole = text.substr(0, point);
    std::string digits = whole + (point == std::string::npos ? "" : text.substr(point + 1));
    const auto first = digits.find_first_not_of('0');
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    // Digits before the point raise the exponent and leading zeros lower it: "0.00123" has one
    // whole digit and three leading zeros, giving 1 - 3 = -2 and "123E-2". "1.23e-03" gives -3 + 1
    // - 0 = -2, the same form.
    exponent += static_cast<int>(whole.size()) - static_cast<int>(first);
    return digits + "E" + std::to_string(exponent);
}

// Over the whole exponent range the text holds the value rounded correctly to
// 15 digits, except near a tie at the 16th digit, where the rounding to 18
// digits comes first.
TEST(FloatToStr, AgreesWithCorrectRoundingAwayFromTies)
{
    std::mt19937_64 random(4932);
    for (int i = 0; i < 20000; ++i) {
        // The top bit is forced on, so the value is never zero and its significand uses the full
        // 64 bits.
        const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
        // Runs from -16445 to 16320. With the significand's top bit worth 2^63, the values lie
        // between 2^-16382 and 2^16384, the normal range of Extended.
        const int exponent = static_cast<int>(random() % 32766) + 1 - 16383 - 63;
        const Extended value = std::ldexp(static_cast<Extended>(significand), exponent);

        char wide[64];
        std::snprintf(wide, sizeof wide, "%.20Le", value);
        const std::string tail = std::string(wide).substr(16, 4);   // digits 16 to 19
        // Strings of four digits compare in the order of their numbers. With 4996 here, rounding
        // to 18 digits first gives 500, which then rounds up, while correct rounding goes down.
        if (tail >= "4990" && tail <= "5010")
            continue;
        char correct[64];
        // One digit before the point and 14 after it make the 15 that FloatToStr keeps.
        std::snprintf(correct, sizeof correct, "%.14Le", value);
        const std::string text = tavo::FloatToStr(value, kPoint);
        ASSERT_EQ(Normalized(text), Normalized(correct)) << text << " " << wide;
    }
}

// ---- Float parse ----------------------------------------------------------

struct ParseCase {
    const char* text;
    Extended value;
};

// Spaces around the number are accepted, digits may be missing on either side of the separator or
// on both, and an E without digits counts as exponent zero.
const ParseCase kAcceptedWithPoint[] = {
    {"12345", 12345},
    {" 12345 ", 12345},
    {"1.5", 1.5L},
    {"5.", 5},
    {".5", 0.5L},
    {".", 0},
    {"+7", 7},
    {"-2.5", -2.5L},
    {"1e-3", 0.001L},
    {"1.5E+3", 1500},
    {"1E", 1},
    {"1E0000000000005", 1e5L},   // exponent digits are read while below 500
    {"1E-4999", 0},              // too small: zero, no error
    {"999999999999999", 999999999999999.0L},
};

// Too large an exponent is an error, though one too small gives zero. Tabs are refused where
// spaces pass.
const char* const kRejectedWithPoint[] = {
    "", " ", "-", "+", "- 7", "12 34", "1,5", "E5", "1E5000", "1E4999", "\t1", "1\t",
    "1.5.", "1E5E", "0x10", "1e+-3",
};

TEST(StrToFloat, AcceptsUnderPoint)
{
    for (const ParseCase& c : kAcceptedWithPoint)
        EXPECT_EQ(tavo::StrToFloat(c.text, kPoint), c.value) << '"' << c.text << '"';
    // -0 compares equal to 0, so the table could not show that the sign is kept.
    EXPECT_TRUE(std::signbit(tavo::StrToFloat("-0", kPoint)));
    // Far past the range of a double, which ends near 1.8E308, but well inside that of Extended.
    EXPECT_TRUE(std::isfinite(tavo::StrToFloat("1E500", kPoint)));
}

TEST(StrToFloat, RejectsUnderPoint)
{
    for (const char* text : kRejectedWithPoint)
        EXPECT_THROW(tavo::StrToFloat(text, kPoint), tavo::Error) << '"' << text << '"';
}

TEST(StrToFloat, CommaIsTheOnlySeparatorUnderComma)
{
    EXPECT_EQ(tavo::StrToFloat("1,5", kComma), 1.5L);
    EXPECT_EQ(tavo::StrToFloat(",", kComma), 0);
    EXPECT_THROW(tavo::StrToFloat("1.5", kComma), tavo::Error);
}

TEST(StrToFloat, TheMessageQuotesTheText)
{
    try {
        tavo::StrToFloat("1,5", kPoint);
        // Without this the test would pass when nothing is thrown.
        FAIL() << "no error";
    } catch (const tavo::Error& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
}

TEST(StrToFloat, WholeNumbersBelowTenToTheFifteenthComeBackExactly)
{
    std::mt19937_64 random(20060118);
    // Both ends are included. Numbers of up to fifteen digits fit whole in the text, so nothing is
    // rounded on the way out.
    std::uniform_int_distribution<std::int64_t> below(0, 999'999'999'999'999);
    // The generator runs on between the two settings, so the comma is tried on other numbers than
    // the point.
    for (const tavo::LocaleSettings* settings : {&kPoint, &kComma}) {
        for (int i = 0; i < 20000; ++i) {
            // Numbers of every length, not only the fifteen-digit ones.
            const std::int64_t whole = below(random) >> (i % 50);
            const Extended value = static_cast<Extended>(whole);
            const std::string text = tavo::FloatToStr(value, *settings);
            ASSERT_EQ(tavo::StrToFloat(text, *settings), value) << text;
        }
    }
}

// ---- Integer text ---------------------------------------------------------

TEST(IntToStr, DecimalDigitsWithMinus)
{
    EXPECT_EQ(tavo::IntToStr(0), "0");
    EXPECT_EQ(tavo::IntToStr(42), "42");
    EXPECT_EQ(tavo::IntToStr(-7), "-7");
    EXPECT_EQ(tavo::IntToStr(std::numeric_limits<std::int32_t>::max()), "2147483647");
    // Its magnitude, 2147483648, does not fit in 32 signed bits, so negating it in that type
    // before writing the digits would overflow.
    EXPECT_EQ(tavo::IntToStr(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

} // namespace
