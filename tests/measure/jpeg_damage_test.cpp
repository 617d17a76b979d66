// Damaged and hostile JPEG files: each ends in one clear line, quickly, with
// nothing printed. A file cut short or a warning of the library is an error,
// never a partly grey sheet; a header that claims a huge picture ends before
// the library takes memory for it.
#include <gtest/gtest.h>

#include <filesystem>

#include "measure/errors/error.h"
#include "measure/formats/jpeg/jpeg_reader.h"
#include "measure/io/byte_source.h"
#include "testing/jpeg_test_files.h"
#include "tests/measure/sheet_test_support.h"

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

// A picture of uniform squares and smooth shades, in the form asked for.
JpegSpec Picture(std::uint32_t width, std::uint32_t height, JpegSpace space)
{
    JpegSpec spec;
    spec.width = width;
    spec.height = height;
    spec.space = space;
    spec.quality = 75;
    const int samples = space == JpegSpace::Grey ? 1 : 3;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
                spec.values.push_back((x / 8 + y / 8) % 3 == 0
                                          ? 0
                                          : static_cast<std::uint8_t>((x * 7 + y * 3 + s * 40) % 256));
    return spec;
}

struct Form {
    const char* name;
    JpegSpec spec;
};

std::vector<Form> Forms()
{
    std::vector<Form> forms;
    forms.push_back({"grey", Picture(37, 23, JpegSpace::Grey)});
    forms.push_back({"4:2:0", Picture(37, 23, JpegSpace::YCbCr)});
    forms.push_back({"RGB", Picture(37, 23, JpegSpace::Rgb)});
    JpegSpec progressive = Picture(37, 23, JpegSpace::YCbCr);
    progressive.progressive = true;
    forms.push_back({"progressive", progressive});
    JpegSpec arithmetic = Picture(37, 23, JpegSpace::YCbCr);
    arithmetic.arithmetic = true;
    forms.push_back({"arithmetic", arithmetic});
    arithmetic.progressive = true;
    forms.push_back({"arithmetic progressive", arithmetic});
    JpegSpec restart = Picture(37, 23, JpegSpace::YCbCr);
    restart.restartRows = 1;
    forms.push_back({"restart markers", restart});
    JpegSpec separate = Picture(37, 23, JpegSpace::YCbCr);
    separate.separateScans = true;
    forms.push_back({"a scan a component", separate});
    return forms;
}

TEST(JpegDamage, AFileCutAnywhereFailsNeverCounts)
{
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.name);
        const std::string whole = JpegBytes(form.spec);
        const Outcome intact = ReadAll(whole);
        ASSERT_EQ(intact.failure, "");
        ASSERT_GT(intact.counted, 0u);
        for (std::size_t cut = 0; cut < whole.size(); ++cut) {
            const Outcome outcome = ReadAll(whole.substr(0, cut));
            EXPECT_EQ(outcome.failure.substr(0, kNotValid.size() + 2), kNotValid + " (")
                << "cut at " << cut << ": " << outcome.failure;
        }
    }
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
    const std::vector<Form> forms = Forms();
    const std::string baseline = JpegBytes(forms[1].spec);
    const std::string restart = JpegBytes(forms[6].spec);
    const std::string separate = JpegBytes(forms[7].spec);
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
    const std::string baseline = JpegBytes(Forms()[0].spec);
    std::string revised = baseline;
    revised[Find(baseline, std::string("JFIF\0", 5)) + 5] = 2;
    EXPECT_EQ(ReadAll(revised).failure, "");
    EXPECT_EQ(ReadAll(revised).counted, ReadAll(baseline).counted);
}

TEST(JpegDamage, HugeClaimsEndBeforeTheLibraryTakesMemory)
{
    JpegSpec progressive = Picture(40, 40, JpegSpace::YCbCr);
    progressive.progressive = true;
    JpegSpec progressiveGrey = Picture(40, 40, JpegSpace::Grey);
    progressiveGrey.progressive = true;
    JpegSpec progressive444 = progressive;
    progressive444.hSample = 1;
    progressive444.vSample = 1;
    JpegSpec separate = Picture(40, 40, JpegSpace::YCbCr);
    separate.separateScans = true;
    const std::string baseline = JpegBytes(Picture(40, 40, JpegSpace::YCbCr));

    struct Case {
        const char* name;
        std::string bytes;
        std::string message; // the whole message, or its start
    };
    const Case cases[] = {
        {"a baseline page of 2.1 gigapixels in a few bytes",
         WithJpegSize(baseline, 46000, 46000), kNotValid + " (Corrupt JPEG data: "},
        {"past the 32-bit count", WithJpegSize(baseline, 65500, 65500),
         "Bitmap image is too big to measure (65500 x 65500 pixels)"},
        {"past the library's largest side", WithJpegSize(baseline, 65535, 10),
         "Bitmap image is too big to measure (65535 x 10 pixels)"},
        {"no rows", WithJpegSize(baseline, 40, 0), kNotValid + " (Empty JPEG image"},
        {"progressive, 2.7 GB of coefficients", WithJpegSize(JpegBytes(progressive), 30000, 30000),
         "Bitmap image is too big to measure (30000 x 30000 pixels)"},
        {"a scan a component, 2.7 GB of coefficients",
         WithJpegSize(JpegBytes(separate), 30000, 30000),
         "Bitmap image is too big to measure (30000 x 30000 pixels)"},
        {"progressive grey just within the coefficient store",
         WithJpegSize(JpegBytes(progressiveGrey), 16000, 16000), kNotValid + " (Corrupt JPEG data: "},
        {"progressive 4:4:4 colour A4 page at 600 dpi",
         WithJpegSize(JpegBytes(progressive444), 4960, 7016), kNotValid + " (Corrupt JPEG data: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ReadAll(c.bytes);
        EXPECT_EQ(outcome.failure.substr(0, c.message.size()), c.message) << outcome.failure;
    }
}

TEST(JpegDamage, AFileOfMoreScansThanTheLimitFails)
{
    JpegSpec spec = Picture(16, 16, JpegSpace::Grey);
    spec.everyBitScans = true;
    spec.quality = 100;
    EXPECT_EQ(ReadAll(JpegBytes(spec)).failure,
              kNotValid + " (more than " + std::to_string(jpeg::kMaxScans) + " scans)");
}

TEST(JpegDamage, AFileThatShrankSinceItWasOpenedFailsToRead)
{
    TempDir dir;
    const std::string path = dir.Write("shrinking.jpg", JpegBytes(Forms()[1].spec));
    const auto opened = FileSource::Open(path);
    const jpeg::JpegLayout layout = jpeg::ReadJpegLayout(*opened);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    EXPECT_EQ(MessageOf([&] { jpeg::CountBlackInJpeg(*opened, layout, {}); }),
              "Stream read error");
}

} // namespace
