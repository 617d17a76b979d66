// Damaged JPEG files: each ends in one clear line, with nothing printed. A
// warning of the library is an error, never a partly grey sheet. (Files cut
// at every byte and headers that claim huge pictures: every_reader_test.)
#include <gtest/gtest.h>

#include <filesystem>

#include "measure/errors/error.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"
#include "testing/jpeg_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;
using jpeg::JpegOutput;

const std::string kNotValid = "Bitmap image is not valid";

// The layout's failure, or the count's outcome, which the grey rows repeat.
struct Outcome {
    std::string failure;
    std::uint64_t counted = 0;
};

Outcome ReadAll(const ByteSource& file)
{
    Outcome outcome;
    try {
        const jpeg::JpegLayout layout = jpeg::ReadJpegLayout(file);
        const std::string counted = MessageOf([&] {
            outcome.counted = jpeg::CountBlackInJpeg(file, layout, {});
        });
        const std::string grey = MessageOf([&] {
            jpeg::ReadJpegRows(file, layout, JpegOutput::Grey, {},
                               [](std::int32_t, const PackedForm&, const std::uint8_t*, std::uint32_t) {});
        });
        EXPECT_EQ(counted, grey);
        if (!counted.empty())
            throw std::runtime_error(counted); // the count's failure, as its text
    } catch (const std::runtime_error& e) { // Error among them
        outcome.failure = e.what();
        EXPECT_EQ(outcome.failure.find('\n'), std::string::npos) << outcome.failure;
    }
    return outcome;
}

Outcome ReadAll(const std::string& bytes)
{
    ::testing::internal::CaptureStderr();
    const MemorySource file(bytes);
    Outcome outcome = ReadAll(file);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    return outcome;
}

std::size_t Find(const std::string& bytes, const std::string& what, std::size_t from = 0)
{
    const std::size_t at = bytes.find(what, from);
    EXPECT_NE(at, std::string::npos);
    return at;
}

// The library goes on after these with a warning (and grey or guessed
// pixels); here they end the sheet.
TEST(JpegDamage, TheLibrarysWarningsAreErrors)
{
    const std::vector<JpegForm> forms = JpegForms();
    const std::string baseline = JpegBytes(forms[1].picture);
    const std::string restart = JpegBytes(forms[6].picture);
    const std::string separate = JpegBytes(forms[7].picture);
    const std::string eoi("\xFF\xD9", 2);

    std::string missingRestart = restart;
    missingRestart.erase(Find(restart, "\xFF\xD0"), 2);
    // The data cut in the middle and closed at once.
    const std::size_t scan = Find(baseline, "\xFF\xDA");
    std::string extraneous = baseline;
    extraneous.insert(scan, std::string(3, '\x11'));
    const std::string closedEarly = baseline.substr(0, (scan + baseline.size()) / 2) + eoi;
    // The last component's scan left out.
    const std::string noLastScan = separate.substr(0, separate.rfind("\xFF\xDA")) + eoi;

    struct Case {
        const char* name;
        std::string bytes;
        std::string message; // the whole message, or its start
    };
    const Case cases[] = {
        {"a restart marker missing", missingRestart, kNotValid + " (Corrupt JPEG data: "},
        {"bytes between two segments", extraneous,
         kNotValid + " (Corrupt JPEG data: 3 extraneous bytes before marker 0xda)"},
        {"the data closed early", closedEarly,
         kNotValid + " (Corrupt JPEG data: premature end of data segment)"},
        {"a component without a scan", noLastScan, kNotValid + " (a component without data)"},
        {"no JPEG at all", std::string(64, 'x'),
         kNotValid + " (Not a JPEG file: starts with 0x78 0x78)"},
        {"empty", std::string(), kNotValid + " (Premature end of JPEG file)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ReadAll(c.bytes);
        EXPECT_EQ(outcome.failure.substr(0, c.message.size()), c.message) << outcome.failure;
    }
}

TEST(JpegDamage, AnUnknownJfifRevisionIsNoDamage)
{
    const std::string baseline = JpegBytes(JpegForms()[0].picture);
    std::string revised = baseline;
    revised[Find(baseline, std::string("JFIF\0", 5)) + 5] = 2;
    EXPECT_EQ(ReadAll(revised).failure, "");
    EXPECT_EQ(ReadAll(revised).counted, ReadAll(baseline).counted);
}

TEST(JpegDamage, AFileOfMoreScansThanTheLimitFails)
{
    JpegPicture drawing = JpegSquares(16, 16, JpegSpace::Grey);
    drawing.everyBitScans = true;
    drawing.quality = 100;
    EXPECT_EQ(ReadAll(JpegBytes(drawing)).failure,
              kNotValid + " (more than " + std::to_string(jpeg::kMaxScans) + " scans)");
}

TEST(JpegDamage, AFileThatShrankSinceItWasOpenedFailsToRead)
{
    TempDir dir;
    const std::string path = dir.Write("shrinking.jpg", JpegBytes(JpegForms()[1].picture));
    const auto opened = FileSource::Open(path);
    const jpeg::JpegLayout layout = jpeg::ReadJpegLayout(*opened);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    EXPECT_EQ(MessageOf([&] { jpeg::CountBlackInJpeg(*opened, layout, {}); }),
              "Stream read error");
}

} // namespace
