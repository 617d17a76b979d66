// lisanza-report --format json, read back with Qt's JSON parser: the same
// figures as the text report, the failures in their records, exit status 1;
// the pages of a TIFF document as sheets of their own.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QString>

#include <cstdio>
#include <string>
#include <vector>

#include "measure/text/date_text.h"
#include "testing/tiff_test_files.h"
#include "testing/report_folder.h"

namespace {

using tavo::testing::ReportOutcome;

class ReportJson : public tavo::testing::ReportFolder {
protected:
    // A fax document of pages width x 4 pixels, the first `black` of each black.
    std::string Document(const std::string& name, const std::vector<std::pair<int, int>>& pages)
    {
        std::vector<tavo::testing::TiffPagePicture> drawings;
        for (const auto& [width, black] : pages) {
            std::vector<bool> mask(std::size_t(width) * 4, false);
            for (int i = 0; i < black; ++i)
                mask[std::size_t(i)] = true;
            drawings.push_back(tavo::testing::G4Page(std::uint32_t(width), 4, mask));
        }
        const std::string path = (dir_ / name).string();
        tavo::testing::WriteTiff(path, drawings);
        return path;
    }
};

// The note a run length coded sheet 200 x 100 of the test writer's gets: no
// pure black, but stretches of near-black colours in its blank.
constexpr char kGreyNoteOfB[] =
    "almost no pure black (0 of 20000 pixels) but 4700 dark ones (luma at most 127): a grey or "
    "colour scan? try --threshold otsu";

// 8-bit grey pages 3 x 2 (3 black) and 2 x 1 (2 black): as a document of
// their own, or around a second page whose strip lies past the file's end.
constexpr char kGreyPages[] = "\0\0\xff\xff\xff\0\0\0";

std::vector<tavo::testing::RawEntry> GreyPage(std::uint32_t width, std::uint32_t height,
                                              std::uint32_t strip, std::uint32_t bytes)
{
    return {{256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},    {262, 3, 1},
            {273, 4, strip}, {277, 3, 1},      {278, 4, height}, {279, 4, bytes}};
}

std::string BrokenDocument()
{
    constexpr std::uint32_t kIfdSize = 2 + 9 * 12 + 4;
    return tavo::testing::RawTiff(16,
                                  {{16, GreyPage(3, 2, 8, 6), 16 + kIfdSize},
                                   {16 + kIfdSize, GreyPage(2, 2, 1u << 30, 4), 16 + 2 * kIfdSize},
                                   {16 + 2 * kIfdSize, GreyPage(2, 1, 14, 2)}},
                                  {{8, std::string(kGreyPages, 8)}});
}

std::string ItsGoodPages(const std::string& path)
{
    tavo::testing::TiffPagePicture first;
    first.width = 3;
    first.height = 2;
    first.values = {0, 0, 255, 255, 255, 0};
    tavo::testing::TiffPagePicture last;
    last.width = 2;
    last.height = 1;
    last.values = {0, 0};
    tavo::testing::WriteTiff(path, {first, last});
    return path;
}

QJsonObject Parsed(const std::string& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(bytes),
                                                           &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n"
                                                     << bytes;
    return document.object();
}

// The texts of one capture of every match of pattern in the report.
std::vector<QString> Captured(const std::string& report, const char* pattern)
{
    std::vector<QString> texts;
    QRegularExpressionMatchIterator it =
        QRegularExpression(pattern).globalMatch(QString::fromStdString(report));
    while (it.hasNext())
        texts.push_back(it.next().captured(1));
    return texts;
}

std::string IsoToday()
{
    const tavo::CivilDate today = tavo::Today();
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", today.year, today.month, today.day);
    return text;
}

TEST_F(ReportJson, AMixedRunGivesTheTextReportsFiguresAndItsFailures)
{
    const std::string a = Sheet("a.bmp", 100, 100, 1000);
    const std::string b = Sheet("b.bmp", 200, 100, 0, tavo::testing::SheetForm::Rle8);
    const std::string c = Sheet("c \"quoted\"\\.bmp", 7, 3, 5, tavo::testing::SheetForm::Mono1);
    const std::string missing = (dir_ / "missing.bmp").string();
    const std::string damaged = File("damaged.bmp", "BMxxxxxxxx");
    const std::string doc = Document("doc.tif", {{10, 4}, {20, 0}, {5, 20}});
    const std::string broken = File("broken.tif", BrokenDocument());

    // The text form stops at the damaged page, with today's message.
    const ReportOutcome stopped = Run({broken});
    EXPECT_EQ(stopped.status, 1);
    EXPECT_NE(stopped.out.find("[pagina 2/3]"), std::string::npos) << stopped.out;
    EXPECT_EQ(stopped.out.find("[pagina 3/3]"), std::string::npos) << stopped.out;
    const std::string pagePrefix = "lisanza-report: sheet 2 (" + broken + " [pagina 2/3]): ";
    ASSERT_EQ(stopped.err.rfind(pagePrefix, 0), 0u) << stopped.err;
    const std::string pageDamage = stopped.err.substr(pagePrefix.size(),
                                                      stopped.err.size() - pagePrefix.size() - 1);

    const ReportOutcome text = Run({a, b, c, doc, ItsGoodPages((dir_ / "good.tif").string())});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<QString> ratios = Captured(text.out, "Rapporto scritto / foglio: (\\S+)\r");
    const std::vector<QString> voks = Captured(text.out, "Lisanza: (\\S+) VoK");
    const std::vector<QString> mvoks = Captured(text.out, "VoK = (\\S+) mVoK");
    const std::vector<QString> average = Captured(text.out, "Lisanza media: (\\S+) mVoK");
    ASSERT_EQ(ratios.size(), 8u);
    ASSERT_EQ(average.size(), 1u);

    const ReportOutcome json =
        Run({"--format", "json", "--code", "R10", a, missing, b, damaged, c, doc, broken},
            "it_IT.UTF-8");
    EXPECT_EQ(json.status, 1);
    // b's near-black stretches (not pure black) make it look like a grey scan.
    EXPECT_EQ(json.err, "lisanza-report: Cannot open file " + missing + ".\n" +
                            "lisanza-report: sheet 3 (" + b + "): " + kGreyNoteOfB + "\n" +
                            "lisanza-report: sheet 4 (" + damaged + "): Stream read error.\n" +
                            "lisanza-report: sheet 10 (" + broken + " [pagina 2/3]): " +
                            pageDamage + "\n");
    EXPECT_EQ(json.out.find('\r'), std::string::npos);
    const QJsonObject root = Parsed(json.out);
    EXPECT_EQ(root["code"].toString(), "R10");
    EXPECT_EQ(root["date"].toString().toStdString(), IsoToday());

    const QJsonArray sheets = root["sheets"].toArray();
    ASSERT_EQ(sheets.size(), 11);
    const struct {
        int record;
        std::string path;
        int page; // 0: a file of one page
        int width, height, black, total;
        int inReport; // the sheet's place in the text report
    } good[] = {{0, a, 0, 100, 100, 1000, 10000, 0}, {2, b, 0, 200, 100, 0, 20000, 1},
                {4, c, 0, 7, 3, 5, 21, 2},           {5, doc, 1, 10, 4, 4, 40, 3},
                {6, doc, 2, 20, 4, 0, 80, 4},        {7, doc, 3, 5, 4, 20, 20, 5},
                {8, broken, 1, 3, 2, 3, 6, 6},       {10, broken, 3, 2, 1, 2, 2, 7}};
    for (const auto& g : good) {
        SCOPED_TRACE(g.path);
        const QJsonObject sheet = sheets[g.record].toObject();
        EXPECT_EQ(sheet["number"].toInt(), g.record + 1);
        EXPECT_EQ(sheet["path"].toString().toStdString(), g.path);
        if (g.page == 0)
            EXPECT_TRUE(sheet["page"].isNull());
        else
            EXPECT_EQ(sheet["page"].toInt(), g.page);
        EXPECT_EQ(sheet["width"].toInt(), g.width);
        EXPECT_EQ(sheet["height"].toInt(), g.height);
        EXPECT_EQ(sheet["black_pixels"].toInt(), g.black);
        EXPECT_EQ(sheet["total_pixels"].toInt(), g.total);
        const std::size_t r = std::size_t(g.inReport);
        EXPECT_EQ(sheet["ratio"].toDouble(), ratios[r].toDouble()) << ratios[r].toStdString();
        EXPECT_EQ(sheet["lisanza_vok"].toDouble(), voks[r].toDouble());
        EXPECT_EQ(sheet["lisanza_mvok"].toDouble(), mvoks[r].toDouble());
        // A measured sheet has no error: null, as for every field without a value.
        EXPECT_TRUE(sheet["error"].isNull()) << sheet["error"].toString().toStdString();
    }
    const struct {
        int record;
        std::string path;
        std::string error;
    } failed[] = {{1, missing, "Cannot open file " + missing + "."},
                  {3, damaged, "Stream read error."}};
    for (const auto& f : failed) {
        SCOPED_TRACE(f.path);
        const QJsonObject sheet = sheets[f.record].toObject();
        EXPECT_EQ(sheet["number"].toInt(), f.record + 1);
        EXPECT_EQ(sheet["path"].toString().toStdString(), f.path);
        EXPECT_EQ(sheet["error"].toString().toStdString(), f.error);
        for (const char* key : {"page", "width", "height", "black_pixels", "total_pixels",
                                "ratio", "lisanza_vok", "lisanza_mvok"})
            EXPECT_TRUE(sheet[key].isNull()) << key;
    }

    // A damaged page keeps its page, and its size when that was read.
    const QJsonObject page = sheets[9].toObject();
    EXPECT_EQ(page["number"].toInt(), 10);
    EXPECT_EQ(page["path"].toString().toStdString(), broken);
    EXPECT_EQ(page["page"].toInt(), 2);
    EXPECT_EQ(page["error"].toString().toStdString(), pageDamage);
    for (const char* key :
         {"black_pixels", "total_pixels", "ratio", "lisanza_vok", "lisanza_mvok"})
        EXPECT_TRUE(page[key].isNull()) << key;

    const QJsonObject pooled = root["pooled"].toObject();
    EXPECT_EQ(pooled["sheets"].toInt(), 8);
    EXPECT_EQ(pooled["black_pixels"].toInt(), 1005 + 24 + 5);
    EXPECT_EQ(pooled["total_pixels"].toInt(), 30021 + 140 + 8);
    EXPECT_EQ(pooled["lisanza_mvok"].toDouble(), average[0].toDouble());
    // The report's own 15 digits.
    EXPECT_NE(json.out.find("\"lisanza_mvok\": " + average[0].toStdString() + "}"),
              std::string::npos);
}

// With no sheet measured there is nothing to pool, and no page is written
// after a run that had a failure.
TEST_F(ReportJson, ARunWithoutAGoodSheetPoolsNothing)
{
    const std::string page = (dir_ / "page.htm").string();
    const std::string strange = File("\xff\x01.bmp", "XX");
    const ReportOutcome json = Run({"--format", "json", "--html", page, strange});
    EXPECT_EQ(json.status, 1);
    const QJsonObject root = Parsed(json.out);
    // A name that is not UTF-8 stays readable JSON.
    EXPECT_EQ(root["sheets"].toArray()[0].toObject()["path"].toString(),
              QString::fromStdString(dir_.string()) + "/" + QChar(0xFFFD) + "\u0001.bmp");
    EXPECT_EQ(root["code"].toString(), "0");
    const QJsonObject pooled = root["pooled"].toObject();
    EXPECT_EQ(pooled["sheets"].toInt(-1), 0);
    EXPECT_EQ(pooled["black_pixels"].toInt(-1), 0);
    EXPECT_TRUE(pooled["lisanza_mvok"].isNull());
    EXPECT_FALSE(std::filesystem::exists(page));
}

TEST_F(ReportJson, AGoodRunWritesThePageOfItsPooledFigures)
{
    const std::string a = Sheet("a.bmp", 2, 2, 1);
    const std::string page = (dir_ / "page.htm").string();
    const ReportOutcome json = Run({"--format", "json", "--code", "Q5", "--html", page, a, a});
    EXPECT_EQ(json.status, 0) << json.err;
    const std::string bytes = tavo::testing::ReadAll(page);
    for (const char* value : {">500 mVok</", ">2</", ">2E-6 Mpx</", ">Q5</"})
        EXPECT_NE(bytes.find(value), std::string::npos) << value;
}

} // namespace
