/*
 * Checks the HTML nameplate page as lines and as a written file, the texts that go on it, and the
 * full stop that closes a default error message. FormatNameplate turns a CalculationResult into
 * NameplateTexts under the decimal separator in force; NameplatePage sets such texts and a date
 * text into the fixed page and returns its lines without line ends, which WriteLinesToFile adds.
 * The tests enter this chain at different points, so a failure points to the step that changed.
 * The separator is shared state, so the test that changes it puts the defaults back.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <string>

#include "measure/product.h"
#include "measure/text/locale_settings.h"
#include "output/default_error_box.h"
#include "output/nameplate_page.h"
#include "output/nameplate_texts.h"
#include "output/save_and_open.h"
#include "output/web_settings.h"
#include "tests/output/print_qt.h"

namespace tavo {
namespace {

// Works in place from left to right. The search goes on behind the text just put in, so a
// replacement that contains its own pattern is not found again: "\n" becomes "\r\n" once, where a
// search from the same spot would add "\r" without end. `from` must not be empty, because an empty
// pattern matches everywhere and the loop would not finish.
void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The page for the nameplate "52,5 mVok", "3", "1,3125 Mpx", "Q10", exported
// on a day whose date text is "05/03/2024". The web settings are those of the
// build, put in where {product}, {theory}, {maker} and {host} stand.
std::string ExpectedPage()
{
    // Compared byte for byte, so leave the blank after "<a" near the end and the second
    // font-family in the last caption cell as they are. The line break before the closing
    // delimiter counts too: it gives "</html>" its own line end.
    std::string page = R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">
<html>
<head>
  <meta http-equiv="content-type" content="text/html; charset=ISO-8859-1">
  <title>Dati di targa</title>
</head>
<body>
<div style="text-align: center; font-style: italic; font-family: Verdana;">DATI DI TARGA</div>
<table style="text-align: left; background-color: rgb(255, 255, 204); width: 100%;" border="1" cellpadding="2" cellspacing="1">
  <tbody>
    <tr style="font-family: Verdana;">
      <td style="font-weight: bold; text-align: right; width: 200px;">Versione della teoria</td>
      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">1.0</span></td>
    </tr>
    <tr style="font-family: Verdana;">
      <td style="font-weight: bold; text-align: right; width: 200px;">Lisanza media</td>
      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">52,5 mVok</span></td>
    </tr>
    <tr style="font-family: Verdana;">
      <td style="font-weight: bold; text-align: right; width: 200px;">Numero di pagine</td>
      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">3</span></td>
    </tr>
    <tr style="font-family: Verdana;">
      <td style="font-weight: bold; text-align: right; width: 200px;">Scritto</td>
      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">1,3125 Mpx</span></td>
    </tr>
    <tr style="font-family: Verdana;">
      <td style="font-weight: bold; text-align: right; width: 200px; font-family: Verdana;">Tipo di foglio</td>
      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">Q10</span></td>
    </tr>
  </tbody>
</table>
<hr>
<div style="text-align: center;"><small><span style="font-family: Verdana;">Creato con <a href="{product}" target="_blank"><span style="font-weight: bold;">TAVO
1.2</span></a> by Orvanni il 05/03/2024<br>
Il testo integrale della teoria della lisanza
&egrave; disponibile a questo indirizzo:<a 
 href="{theory}" target="_blank">{theory}</a>
</span><br /><span style="font-family: Verdana;">Visita il sito <a href="{maker}" target="_blank"><span style="font-weight: bold;">{host}</span></a></span></small>
</div>
</body>
</html>
)";
    ReplaceAll(page, "{product}", web::ProductUrl);
    ReplaceAll(page, "{theory}", web::TheoryUrl);
    ReplaceAll(page, "{maker}", web::MakerUrl);
    ReplaceAll(page, "{host}", kMakerHost);
    ReplaceAll(page, "\n", "\r\n");
    return page;
}

const NameplateTexts ExampleTexts{"52,5 mVok", "3", "1,3125 Mpx", "Q10"};

TEST(NameplatePageTest, TheExampleNameplateGivesThePageByteForByte)
{
    const std::vector<std::string> lines = NameplatePage(ExampleTexts, "05/03/2024");
    // The line ends are not part of the elements, and the break after "</html>" adds no empty 43rd
    // element.
    ASSERT_EQ(lines.size(), 42u);

    QTemporaryDir folder;
    const QString path = folder.filePath("targa.htm");
    WriteLinesToFile(path, lines);
    QFile file(path);
    // Opened without the Text flag, so Qt leaves CR LF alone and the comparison sees the bytes on
    // disk.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray::fromStdString(ExpectedPage()));
}

TEST(NameplatePageTest, ValuesGoInUnescapedInTheWindowsOrder)
{
    const NameplateTexts texts{"<b>&1", "\"2\"", "3 Mpx", ""};
    const std::vector<std::string> lines = NameplatePage(texts, "");
    const std::string valueCell =
        R"(      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">)";
    // A table row takes four lines (row start, caption, value, row end). The fixed version "1.0"
    // is at index 12, so the four values follow at 16, 20, 24 and 28, and the date line is at 34.
    EXPECT_EQ(lines[16], valueCell + "<b>&1</span></td>");
    EXPECT_EQ(lines[20], valueCell + "\"2\"</span></td>");
    EXPECT_EQ(lines[24], valueCell + "3 Mpx</span></td>");
    EXPECT_EQ(lines[28], valueCell + "</span></td>");
    EXPECT_EQ(lines[34], "1.2</span></a> by Orvanni il <br>");
}

// The page declares ISO-8859-1: a text put in holds one byte per character of
// that set, and a reference for any other.
TEST(NameplatePageTest, InsertedTextsAreWrittenInTheDeclaredCharacterSet)
{
    // Some literals are split because a \x escape takes in every hex digit that follows: "\xE9c"
    // would be read as one number. A reference holds the decimal code point, so U+20AC gives 8364.
    // U+1F600 gives the single reference 128512, not one for each half of its UTF-16 pair, and a
    // stray byte turns into U+FFFD, which is 65533.
    const struct {
        const char* utf8;
        const char* page;
    } cases[] = {
        {"52,5 mVok", "52,5 mVok"},
        {"mer 16 dic 2026", "mer 16 dic 2026"},
        {"16 d\u00E9c. 2026", "16 d\xE9" "c. 2026"},     // two bytes in UTF-8, one here
        {"\u00E0\u00FF\u00A0", "\xE0\xFF\xA0"},      // the top of the set
        {"5 \u20AC", "5 &#8364;"},                     // beyond it
        {"\u0441\u0440 \U0001F600", "&#1089;&#1088; &#128512;"},
        {"a\xFF" "b", "a&#65533;b"},                       // not UTF-8
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InPageCharset(c.utf8), c.page) << c.utf8;

    const std::vector<std::string> lines =
        NameplatePage({"2,5 mVok", "1", "0,1 Mpx", "Q10"}, "mercoled\u00EC 16 dicembre 2026");
    EXPECT_EQ(lines[3],
              R"(  <meta http-equiv="content-type" content="text/html; charset=ISO-8859-1">)");
    EXPECT_EQ(lines[34], "1.2</span></a> by Orvanni il mercoled\xEC 16 dicembre 2026<br>");
    // Read back as the page declares itself, every line says what was put in.
    EXPECT_EQ(QString::fromLatin1(lines[34]),
              QString::fromUtf8("1.2</span></a> by Orvanni il mercoled\u00EC 16 dicembre 2026"
                                "<br>"));
}

// The texts that the window and lisanza-report both put on the page.
TEST(NameplateTextsTest, FollowTheDecimalSeparatorInForce)
{
    // The page count comes first here, while NameplateTexts starts with the density. 52.5 and
    // 1.3125 are exact in binary, so no rounding can show in the expected texts.
    const CalculationResult result{3, 52.5L, 1.3125L, "Q10"};
    for (const char* separator : {",", "."}) {
        LocaleSettings settings;
        settings.decimalSeparator = separator;
        SetLocaleSettings(settings);
        const NameplateTexts texts = FormatNameplate(result);
        const std::string s = separator;
        EXPECT_EQ(texts.Density, "52" + s + "5 mVok");
        EXPECT_EQ(texts.PageCount, "3");
        EXPECT_EQ(texts.WrittenMpx, "1" + s + "3125 Mpx");
        EXPECT_EQ(texts.SheetCode, "Q10");
    }
    // The loop uses EXPECT, which does not leave the test, so a failed comparison still gets here
    // and later tests find the default separator.
    SetLocaleSettings(LocaleSettings{});

    const NameplateTexts zero = FormatNameplate(CalculationResult{1, 0, 0, "0"});
    EXPECT_EQ(zero.Density, "0 mVok");
    EXPECT_EQ(zero.WrittenMpx, "0 Mpx");
    EXPECT_EQ(zero.SheetCode, "0");
}

// The last character decides by its code, compared with the full stop (46): "/" is 47 and gets
// one, "-" is 45 and does not, nor do the blank, the quote and the closing bracket. A message that
// already ends in a full stop gets no second one, and an empty message stays empty.
TEST(DefaultErrorTextTest, AFullStopFollowsALastCharacterThatSortsAfterIt)
{
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Bitmap image is not valid", "Bitmap image is not valid."},
        {"Unknown picture file extension (.jpg)", "Unknown picture file extension (.jpg)"},
        {"Cannot create file /tmp/x/report.txt", "Cannot create file /tmp/x/report.txt."},
        {"Invalid floating point operation", "Invalid floating point operation."},
        {"Already stopped.", "Already stopped."},
        {"'' is not a valid floating point value", "'' is not a valid floating point value."},
        {"Ends in a blank ", "Ends in a blank "},
        {"Ends in a dash -", "Ends in a dash -"},
        {"Ends in a slash /", "Ends in a slash /."},
        {"Ends in a digit 7", "Ends in a digit 7."},
        {"Ends in a quote '", "Ends in a quote '"},
        {"Finito\u00E0", "Finito\u00E0."},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultErrorText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
}

} // namespace
} // namespace tavo
