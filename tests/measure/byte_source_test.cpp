// The two byte sources the readers take a sheet from, a file and memory: the
// same reads give the same bytes or the same failure, a file is judged when
// it is opened, and a sheet measures the same from either.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "measure/io/byte_source.h"
#include "measure/sheet_rows.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// The n bytes at offset, or the failure's message.
std::string ReadOf(const ByteSource& source, std::uint64_t offset, std::size_t n)
{
    // One byte more than asked for, all filled with a marker: the last must still be there after a
    // successful read, which shows that the source stayed within n.
    std::vector<std::uint8_t> into(n + 1, '#');
    const std::string message = MessageOf([&] { source.ReadExactlyAt(offset, into.data(), n); });
    if (!message.empty())
        return message;
    EXPECT_EQ(into[n], '#') << "wrote past the bytes asked for";
    return std::string(into.begin(), into.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(ByteSources, FileAndMemoryReadAlike)
{
    const std::string bytes = "0123456789";
    TempDir dir;
    const std::unique_ptr<FileSource> file = FileSource::Open(dir.Write("ten", bytes));
    const MemorySource memory(bytes);
    struct Case {
        std::uint64_t offset;
        std::size_t n;
        std::string read;
    };
    // Reads ending exactly at 10 succeed, and one byte further fails: 8 + 3 = 11. The last two
    // guard against overflow: UINT64_MAX - 1 + 4 wraps round to 2, which a plain sum compared with
    // the size would accept.
    const Case cases[] = {
        {0, 10, "0123456789"},
        {3, 4, "3456"},
        {9, 1, "9"},
        {0, 0, ""},
        {10, 0, ""},
        {1000, 0, ""}, // nothing asked, nothing missing
        {10, 1, "Stream read error"},
        {8, 3, "Stream read error"},
        {0, 11, "Stream read error"},
        {1u << 20, 1, "Stream read error"},
        {UINT64_MAX, 1, "Stream read error"},
        {UINT64_MAX - 1, 4, "Stream read error"},
    };
    EXPECT_EQ(file->Size(), 10u);
    EXPECT_EQ(memory.Size(), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.n << " at " << c.offset);
        EXPECT_EQ(ReadOf(*file, c.offset, c.n), c.read);
        EXPECT_EQ(ReadOf(memory, c.offset, c.n), c.read);
    }
}

TEST(ByteSources, AFileKeepsTheSizeItHadWhenOpenedAndFailsOnceItShrinks)
{
    TempDir dir;
    const std::string path = dir.Write("changes", "0123456789");
    const std::unique_ptr<FileSource> file = FileSource::Open(path);
    // The temporary stream is closed at the end of this statement, so the three bytes are in the
    // file before the size is asked for again.
    std::ofstream(path, std::ios::binary | std::ios::app) << "abc";
    EXPECT_EQ(file->Size(), 10u);
    EXPECT_EQ(ReadOf(*file, 6, 4), "6789");
    // Now shorter than the size noted at opening. Bytes 2 to 4 still exist, so 3 can be read, but
    // the fourth would be at offset 5, past the new end.
    std::filesystem::resize_file(path, 5);
    EXPECT_EQ(ReadOf(*file, 2, 3), "234");
    EXPECT_EQ(ReadOf(*file, 2, 4), "Stream read error");
}

TEST(ByteSources, OnlyARegularFileOpens)
{
    TempDir dir;
    const std::string folder = dir.Path("folder.bmp");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.Path("fifo.bmp");
    // Opening a FIFO for reading normally blocks until a writer comes, so a source that did so
    // would hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing = dir.Path("missing.bmp");
    const std::string oddName = dir.Path("line\nbreak.bmp");
    std::string shownOddName = oddName;
    // The message shows the line break as a question mark, which keeps it on one line.
    shownOddName[shownOddName.find('\n')] = '?';
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {missing, "Cannot open file " + missing},
        {folder, "Cannot open file " + folder},
        {fifo, "Cannot open file " + fifo}, // refused without waiting for a writer
        {oddName, "Cannot open file " + shownOddName},
        {"", "Cannot open file "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MessageOf([&] { FileSource::Open(c.path); }), c.message);
    }
    // An empty regular file is no failure at this level: it opens with size 0.
    EXPECT_EQ(FileSource::Open(dir.Write("empty.bmp", ""))->Size(), 0u);
}

// The count, the column steps and the viewer's rows of a loaded sheet.
struct Measured {
    Counted counted;
    std::vector<std::uint32_t> colours;

    // Compares the measured values one by one, so a failure says only that the two differ, not in
    // which field.
    bool operator==(const Measured& other) const
    {
        return counted.width == other.counted.width && counted.height == other.counted.height
            && counted.black == other.counted.black && counted.steps == other.counted.steps
            && colours == other.colours;
    }
};

// Rows are appended one after another without their index, so two sheets compare equal only if the
// visitor delivers the same rows in the same order.
Measured Measure(const SheetPicture& picture)
{
    Measured measured{CountLoaded(picture), {}};
    VisitSheetRows(picture, [&](std::int32_t, std::span<const std::uint32_t> row) {
        // Copied out of the span, so the result does not depend on the row's memory after the
        // call.
        measured.colours.insert(measured.colours.end(), row.begin(), row.end());
    });
    return measured;
}

TEST(ByteSources, ASheetMeasuresTheSameFromAFileAsFromMemory)
{
    TempDir dir;
    const Mask mask = PatternMask(301, 7);
    // Each form is written over the same file name, and the same bytes are then loaded from
    // memory, so the source is the only difference between the two.
    for (const SheetForm form : AllSheetForms()) {
        SCOPED_TRACE(SheetFormName(form));
        const std::string bytes = WriteSheet(mask, form);
        SheetPicture fromFile;
        LoadSheet(fromFile, dir.Write("sheet.bmp", bytes));
        SheetPicture fromMemory;
        LoadSheetFromMemory(fromMemory, bytes, "sheet.bmp");
        const Measured measured = Measure(fromFile);
        // Compared with the mask itself, because two sources that were wrong in the same way would
        // still agree with each other.
        EXPECT_EQ(measured.counted.black, CountMask(mask));
        EXPECT_TRUE(measured == Measure(fromMemory));
    }
}

} // namespace
