/*
 * Builds the nameplate as an HTML page held in a list of lines. NameplatePage lays out the fixed
 * text and five table rows, with the values and the date turned from UTF-8 into the page's
 * character set by InPageCharset. Rows for the threshold and the margins are inserted afterwards,
 * when those texts are not empty.
 */
#include "output/nameplate_page.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdint>

#include "measure/product.h"
#include "output/web_settings.h"

namespace tavo {

namespace {

const std::string kRowStart = R"(    <tr style="font-family: Verdana;">)";
const std::string kRowEnd = "    </tr>";
const std::string kValueCellStart =
    R"(      <td style="width: 400px;"><span style="font-weight: bold; color: rgb(255, 0, 0);">)";
const std::string kValueCellEnd = "</span></td>";

// The caption goes in without a change of character set: those passed here are plain ASCII, and an
// accented one would need InPageCharset first.
std::string CaptionCell(const std::string& caption)
{
    return R"(      <td style="font-weight: bold; text-align: right; width: 200px;">)" + caption +
           "</td>";
}

std::string ValueCell(const std::string& value)
{
    return kValueCellStart + InPageCharset(value) + kValueCellEnd;
}

} // namespace

std::string InPageCharset(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    // toUcs4 gives whole code points, so a character beyond 16 bits makes one reference and not
    // two surrogate halves: U+1F600 becomes "&#128512;". The length is passed along, so a zero
    // byte does not cut the text short.
    for (const uint c : QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4()) {
        // The first 256 code points have the numbers of the ISO-8859-1 bytes, so the cast is the
        // whole conversion: "é" comes in as the bytes C3 A9, is U+00E9 and goes out as the single
        // byte E9.
        if (c <= 0xFF)
            bytes += static_cast<char>(c);
        else
            bytes += "&#" + std::to_string(std::uint32_t(c)) + ";";
    }
    return bytes;
}

std::vector<std::string> NameplatePage(const NameplateTexts& texts, const std::string& dateText)
{
    const std::string productUrl = web::ProductUrl;
    const std::string theoryUrl = web::TheoryUrl;
    const std::string makerUrl = web::MakerUrl;
    const std::string makerHost = kMakerHost;

    // The label texts and the date go in as they stand, without escaping, but
    // in the page's character set.
    std::vector<std::string> lines{
        R"(<!DOCTYPE html PUBLIC "-//W3C//DTD HTML 4.01 Transitional//EN">)",
        "<html>",
        "<head>",
        R"(  <meta http-equiv="content-type" content="text/html; charset=ISO-8859-1">)",
        "  <title>Dati di targa</title>",
        "</head>",
        "<body>",
        R"(<div style="text-align: center; font-style: italic; font-family: Verdana;">)"
        "DATI DI TARGA</div>",
        R"(<table style="text-align: left; background-color: rgb(255, 255, 204); width: 100%;" )"
        R"(border="1" cellpadding="2" cellspacing="1">)",
        "  <tbody>",
        // The five rows, in the window's order.
        kRowStart,
        CaptionCell("Versione della teoria"),
        ValueCell("1.0"),
        kRowEnd,
        kRowStart,
        CaptionCell("Lisanza media"),
        ValueCell(texts.Density),
        kRowEnd,
        kRowStart,
        CaptionCell("Numero di pagine"),
        ValueCell(texts.PageCount),
        kRowEnd,
        kRowStart,
        CaptionCell("Scritto"),
        ValueCell(texts.WrittenMpx),
        kRowEnd,
        kRowStart,
        R"(      <td style="font-weight: bold; text-align: right; width: 200px; )"
        R"(font-family: Verdana;">Tipo di foglio</td>)",
        ValueCell(texts.SheetCode),
        kRowEnd,
        "  </tbody>",
        "</table>",
        "<hr>",
        // The footer: the product's name ends one line and its version opens
        // the next; the theory link's tag is split over two lines.
        R"(<div style="text-align: center;"><small><span style="font-family: Verdana;">)"
        R"(Creato con <a href=")" + productUrl +
            R"(" target="_blank"><span style="font-weight: bold;">TAVO)",
        std::string(kVersion) + "</span></a> by Orvanni il " + InPageCharset(dateText) + "<br>",
        "Il testo integrale della teoria della lisanza",
        "&egrave; disponibile a questo indirizzo:<a ",
        R"( href=")" + theoryUrl + R"(" target="_blank">)" + theoryUrl + "</a>",
        R"(</span><br /><span style="font-family: Verdana;">Visita il sito <a href=")" + makerUrl +
            R"(" target="_blank"><span style="font-weight: bold;">)" + makerHost +
            "</span></a></span></small>",
        "</div>",
        "</body>",
        "</html>",
    };
    if (!texts.Threshold.empty()) {
        // The search needs the closing line's exact text, leading spaces included; if the two
        // differed, find would return end() and the row would land after the page's last line.
        const auto afterCode = std::find(lines.begin(), lines.end(), "  </tbody>");
        lines.insert(afterCode, {kRowStart, CaptionCell("Soglia dell'inchiostro"),
                                 ValueCell(texts.Threshold), kRowEnd});
    }
    if (!texts.Margins.empty()) {
        // Searched anew, because the insert above invalidates iterators at or after its place.
        // With a threshold the closing line has moved from index 30 to 34, so the margins land
        // below that row.
        const auto afterRows = std::find(lines.begin(), lines.end(), "  </tbody>");
        lines.insert(afterRows, {kRowStart, CaptionCell("Margini"), ValueCell(texts.Margins),
                                 kRowEnd});
    }
    return lines;
}

} // namespace tavo
