// The PDF reader: the files real writers made (the compatibility table), every
// form an image can take against the picture it was made from, which pages
// hold one whole image, and what is refused. The count and the viewer's rows
// agree throughout.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include <zlib.h>

#include "measure/errors/error.h"
#include "measure/formats/pdf/pdf_reader.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"
#include "testing/csv_table.h"
#include "testing/pdf_test_files.h"
#include "testing/sheet_test_support.h"

namespace {

using namespace tavo;
using namespace tavo::testing;

// The two totals come from separate passes over the same page and stay apart, so that the callers
// can compare them and report which one strayed.
struct PageRead {
    std::uint64_t counted = 0;
    std::uint64_t shown = 0;
};

// The page counted, and its rows for a viewer: in order, each whole.
PageRead ReadPage(const ByteSource& file, const pdf::PdfPage& page)
{
    PageRead read;
    // The empty braces pass no progress callback; the pass that reports progress is tested at the
    // end.
    read.counted = pdf::CountBlackInPdfPage(file, page, {});
    // The row number the next call has to bring. It goes up once per call, so after the pass it is
    // also the number of rows delivered, and the check against the page's height catches rows
    // missing at the end.
    std::int32_t next = 0;
    pdf::DecodePdfPageRows(file, page, [&](std::int32_t y, std::span<const std::uint32_t> colours) {
        EXPECT_EQ(y, next++);
        EXPECT_EQ(colours.size(), static_cast<std::size_t>(page.width));
        // Only a colour of exactly zero is black here; a colour one step away in a single
        // component must not be added.
        for (const std::uint32_t colour : colours)
            read.shown += colour == 0;
    });
    EXPECT_EQ(next, page.height);
    return read;
}

// The one page of a document: its count, or what the reader says against it.
struct Outcome {
    // Empty when nothing was thrown, so a test can compare it with "" to ask for success.
    std::string failure;
    std::uint64_t black = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// Runs the whole path on a document held in memory: layout, count, rows. A refusal reaches the
// failure text whether the layout throws it or the count does for a page the layout marked as
// refused. Only the reader's own Error is caught; another exception escapes and fails the test.
Outcome Measure(const std::string& bytes)
{
    const MemorySource file(bytes);
    Outcome outcome;
    try {
        const pdf::PdfLayout layout = pdf::ReadPdfLayout(file);
        EXPECT_EQ(layout.pages.size(), 1u);
        const pdf::PdfPage& page = layout.pages.front();
        // The size is stored before anything is decoded, so an image that fails halfway still
        // leaves its width and height in the outcome.
        outcome.width = page.width;
        outcome.height = page.height;
        const PageRead read = ReadPage(file, page);
        // This comparison runs for each document measured here, so the tests that look only at the
        // failure text also check that the count and the rows agree.
        EXPECT_EQ(read.counted, read.shown);
        outcome.black = read.counted;
    } catch (const Error& e) {
        outcome.failure = e.what();
    }
    return outcome;
}

// --- the compatibility table ----------------------------------------------------

struct TableRow {
    std::string file;
    // Counted from 0, as it indexes the layout's pages directly; the reader's own messages count
    // pages from 1.
    std::size_t page = 0;
    // A width of 0 next to a refusal marks a page, or a whole document, that is refused at the
    // layout stage; a refusal with a real width is expected only when the image is decoded.
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::string written; // pure-black pixels; empty for a refused page
    std::string jpeg;    // a DCT page's JPEG bytes: CRC-32 and length
    std::string refusal; // the document's or the page's (its layout 0 x 0), or its count's
};

// The cells are looked up by column name, but the braces fill TableRow by position, so the order
// here has to follow the order of its fields. The page, width and height cells must hold numbers
// even for a refused page, because std::stoi and std::stoul throw on empty text.
std::vector<TableRow> ReadPdfTable()
{
    std::vector<TableRow> rows;
    for (const CsvRow& row : ReadTable(std::string(TAVO_TEST_DATA) + "/pdf-writers/counts.csv"))
        rows.push_back({row.at("file"), std::stoul(row.at("page")), std::stoi(row.at("width")),
                        std::stoi(row.at("height")), row.at("written"), row.at("jpeg"),
                        row.at("refusal")});
    return rows;
}

// Writes the CRC-32 as eight lower-case hex digits, a colon and the length in decimal, the form
// the table's column must have: no bytes at all would give 00000000:0.
std::string Checksum(const std::string& bytes)
{
    // Eight hex digits, a colon, at most 20 digits of a 64-bit length and the closing zero make 30
    // characters, so 32 are enough.
    char text[32];
    std::snprintf(text, sizeof text, "%08lx:%zu",
                  crc32(0, reinterpret_cast<const Bytef*>(bytes.data()),
                        static_cast<uInt>(bytes.size())),
                  bytes.size());
    return text;
}

std::string JpegBytes(const ByteSource& jpeg)
{
    // The string gets its full size first, because the read below writes straight into its storage
    // and needs all of it to be there.
    std::string bytes(static_cast<std::size_t>(jpeg.Size()), '\0');
    jpeg.ReadExactlyAt(0, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size());
    return bytes;
}

// Takes each table row down one of three paths: refused at the layout, refused while decoding, or
// counted. The first two end in continue, so the comparison with the written count is reached only
// by rows without a refusal.
TEST(PdfWriters, EveryPageGivesTheReferencesCounts)
{
    const std::vector<TableRow> rows = ReadPdfTable();
    // Without a lower bound, an empty or shortened table would let the loop below pass with little
    // or nothing checked.
    ASSERT_GE(rows.size(), 30u);
    // Rows per file. The layout's page count is compared with this, so a document that is not
    // refused at the layout needs a table row for every page it has.
    std::map<std::string, std::size_t> pages;
    for (const TableRow& row : rows)
        ++pages[row.file];
    for (const TableRow& row : rows) {
        SCOPED_TRACE(row.file + " page " + std::to_string(row.page));
        const auto file = FileSource::Open(std::string(TAVO_TEST_DATA) + "/pdf-writers/" + row.file);
        // The text may come from the layout throwing for the whole document or from the refusal
        // stored with one page; both end up in the same string. If neither happens the string
        // stays empty and the comparison fails.
        if (!row.refusal.empty() && row.width == 0) {
            std::string said;
            try {
                const pdf::PdfLayout layout = pdf::ReadPdfLayout(*file);
                const auto& refusal = layout.pages.at(row.page).refusal;
                said = refusal ? refusal->what() : "";
            } catch (const Error& e) {
                said = e.what();
            }
            EXPECT_EQ(said, row.refusal);
            continue;
        }
        // Outside a try block on purpose of the check: a row that gets here must have a layout
        // that can be read, and an Error thrown now fails the test.
        const pdf::PdfLayout layout = pdf::ReadPdfLayout(*file);
        ASSERT_EQ(layout.pages.size(), pages[row.file]);
        const pdf::PdfPage& page = layout.pages.at(row.page);
        // The message after << is evaluated only when the check fails, that is when a refusal is
        // present, so the optional is never dereferenced while empty.
        EXPECT_FALSE(page.refusal) << page.refusal->what();
        EXPECT_EQ(page.width, row.width);
        EXPECT_EQ(page.height, row.height);
        // Checked before the refusal branch, so the JPEG bytes are compared even for a page whose
        // image then fails to decode.
        if (!row.jpeg.empty()) {
            EXPECT_EQ(Checksum(JpegBytes(*pdf::PdfPageJpegFile(*file, page))), row.jpeg);
        }
        if (!row.refusal.empty()) {
            // A page the layout takes whose image fails as it is decoded.
            std::string said;
            try {
                pdf::CountBlackInPdfPage(*file, page, {});
            } catch (const Error& e) {
                said = e.what();
            }
            EXPECT_EQ(said, row.refusal);
            continue;
        }
        const PageRead read = ReadPage(*file, page);
        // An empty cell would make std::stoull throw, so only the refused rows, which have already
        // left the loop body, may leave the written count out.
        EXPECT_EQ(read.counted, std::stoull(row.written));
        EXPECT_EQ(read.shown, read.counted);
    }
}

// The TIFF table's three-page G4 document (white as 0 on one page, as 1 on the
// others) as tiff2pdf made a PDF of it: page for page the TIFF reader's counts.
TEST(PdfWriters, ADocumentsPagesCountAsTheSamePagesOfTheTiffItWasMadeFrom)
{
    const auto tiffFile = FileSource::Open(std::string(TAVO_TEST_DATA) + "/tiff-writers/multipage-three.tif");
    const auto pdfFile = FileSource::Open(std::string(TAVO_TEST_DATA) + "/pdf-writers/tiff2pdf-multipage-three.pdf");
    const tiff::TiffLayout tiffLayout = tiff::ReadTiffLayout(*tiffFile);
    const pdf::PdfLayout pdfLayout = pdf::ReadPdfLayout(*pdfFile);
    // Has to stop the test on a mismatch, since the loop takes its bound from the TIFF's pages and
    // uses the same index for the PDF's.
    ASSERT_EQ(pdfLayout.pages.size(), tiffLayout.pages.size());
    for (std::size_t i = 0; i < tiffLayout.pages.size(); ++i) {
        EXPECT_EQ(pdfLayout.pages[i].width, tiffLayout.pages[i].width);
        EXPECT_EQ(pdfLayout.pages[i].height, tiffLayout.pages[i].height);
        EXPECT_EQ(pdf::CountBlackInPdfPage(*pdfFile, pdfLayout.pages[i], {}),
                  tiff::CountBlackInPage(*tiffFile, tiffLayout.pages[i], {}));
    }
}

// --- every form of an image -------------------------------------------------------

constexpr std::int32_t kWidth = 19;
// A width of 19 is no multiple of 8, so narrow samples leave padding at the end of each row: 19
// one-bit samples fill 3 bytes with 5 bits over, 19 two-bit samples 5 bytes with 2 over. A reader
// that ran rows together or counted padding would get other totals. The picture has 19 * 7 = 133
// pixels.
constexpr std::int32_t kHeight = 7;

// Built once and shared: the encoders below and the expected counts both draw on this one mask, so
// changing the pattern moves both together.
const Mask& Picture()
{
    static const Mask mask = PatternMask(kWidth, kHeight);
    return mask;
}

std::vector<bool> Black()
{
    return Picture().black;
}

// The complement of the picture, for packings in which a set bit stands for a pixel that is not
// black.
std::vector<bool> White()
{
    std::vector<bool> white = Picture().black;
    white.flip();
    return white;
}

// Samples of `bits` packed from the high bit down, each row whole bytes: the
// black pixels' values where the picture is black, the blanks' in turn elsewhere.
std::string Samples(int bits, const std::vector<std::uint32_t>& black,
                    const std::vector<std::vector<std::uint32_t>>& blanks)
{
    std::string out;
    // Moves on only at blank pixels and is not reset between rows, so the blanks are dealt out
    // evenly over the whole picture. InTurn relies on this to predict how many pixels got a given
    // blank.
    std::size_t turn = 0;
    for (std::int32_t y = 0; y < kHeight; ++y) {
        std::uint32_t accumulator = 0;
        int held = 0;
        for (std::int32_t x = 0; x < kWidth; ++x) {
            const bool isBlack = Picture().black[static_cast<std::size_t>(y * kWidth + x)];
            // The increment sits in the branch for blank pixels and is not evaluated for black
            // ones.
            const std::vector<std::uint32_t>& pixel = isBlack ? black : blanks[turn++ % blanks.size()];
            for (const std::uint32_t value : pixel) {
                // Two-byte samples skip the accumulator and go out high byte first: 256 becomes 01
                // 00. A reader that swapped the bytes or dropped the low one would go wrong on the
                // blanks 1 and 256.
                if (bits == 16) {
                    out += static_cast<char>(value >> 8);
                    out += static_cast<char>(value & 0xFF);
                    continue;
                }
                // Each value must fit in its bits, or it would spill into the samples before it.
                // Four-bit pixels 0 0 1 and 15 15 15 come out as the bytes 00 1F FF.
                accumulator = accumulator << bits | value;
                held += bits;
                // The test for exactly 8 holds because the widths used here, 1, 2, 4 and 8, all
                // divide 8; a width such as 3 would step over it.
                if (held == 8) {
                    out += static_cast<char>(accumulator);
                    accumulator = 0;
                    held = 0;
                }
            }
        }
        // Moves the last samples to the high end and fills up with zero bits. With two-bit samples
        // a row has 38 bits: four full bytes, then 6 held bits shifted up by 2. A row that ends on
        // a byte boundary adds nothing.
        if (held > 0)
            out += static_cast<char>(accumulator << (8 - held));
    }
    return out;
}

std::string Size()
{
    return "/Width " + std::to_string(kWidth) + " /Height " + std::to_string(kHeight);
}

// A page drawing image /Im0 (object 5) over the whole page, objects after it
// from 6 on.
std::string ImagePage(const std::string& entries, const std::string& data,
                      const std::string& before = "", const std::vector<std::string>& more = {},
                      const std::string& resources = "")
{
    std::vector<std::string> objects = {
        PdfStream("/Type /XObject /Subtype /Image " + Size() + " " + entries, data)};
    // The extra objects follow the image, so the first of them is object 6, the number that
    // entries such as /ICCBased 6 0 R are written with.
    objects.insert(objects.end(), more.begin(), more.end());
    // The operators in `before` run inside the same q and ahead of Do, so a fill colour set there
    // is the one an image mask is painted with. The extra resources are joined to a dictionary
    // that already has /XObject, so they must bring other keys.
    return OnePagePdf("q " + before + " 144 0 0 96 0 0 cm /Im0 Do Q",
                      "/XObject << /Im0 5 0 R >> " + resources, objects);
}

std::string Hex(const std::string& bytes)
{
    // The index below goes through unsigned char, because a byte from 80 up can be negative as a
    // plain char and would reach outside this table.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    // The > is the end-of-data mark of /ASCIIHexDecode, so the bytes FF 00 become FF00>.
    return out + ">";
}

// TIFF predictor 2 on 8-bit samples of one component: each the difference
// from the one to its left.
std::string TiffPredicted(const std::string& rows, std::size_t rowBytes)
{
    std::string out = rows;
    for (std::size_t start = 0; start < out.size(); start += rowBytes) {
        // Runs from right to left so that the left neighbour still holds its original sample when
        // it is subtracted. The first sample of a row stays as it is, and differences wrap modulo
        // 256: 255 1 128 becomes 255 2 127.
        for (std::size_t i = rowBytes - 1; i > 0; --i)
            out[start + i] = static_cast<char>(out[start + i] - out[start + i - 1]);
    }
    return out;
}

// Run-length codes of literal runs only, as /RunLengthDecode reads them.
std::string RunLength(const std::string& data)
{
    std::string out;
    for (std::size_t at = 0; at < data.size(); at += 128) {
        // A length byte from 0 to 127 announces one more literal byte than its value, so a run
        // holds at most 128. The 133 bytes of an 8-bit grey picture become 127 and 128 bytes, then
        // 4 and 5 bytes.
        const std::size_t n = std::min<std::size_t>(128, data.size() - at);
        out += static_cast<char>(n - 1);
        out += data.substr(at, n);
    }
    // Length byte 128 is the end-of-data mark, which is why no run may be written with it.
    return out + '\x80';
}

// Of n pixels given the blanks in turn, a round of `of`, how many got the one at `at`.
std::int64_t InTurn(std::int64_t n, std::int64_t of, std::int64_t at)
{
    // Full rounds give every place the same share, and the remainder goes to the first places. Ten
    // pixels in rounds of three: place 0 gets 4, places 1 and 2 get 3 each.
    return n / of + (n % of > at ? 1 : 0);
}

struct FormCase {
    const char* name;
    std::string pdf;
    std::int64_t black; // what the count must find
};

// Encodes the one picture in many ways, each with the count that its colour space, /Decode array
// and filter lead to. The blanks include values right next to black, so a reader that rounds, or
// tests only part of a sample, counts too many.
std::vector<FormCase> FormCases()
{
    // The count for a form that shows the picture unchanged. The others are worked out from it: 0
    // where nothing can be black, 133 - all where black and white change places, and more than all
    // where some blanks are black too.
    const std::int64_t all = CountMask(Picture());
    const std::string grey8 = Samples(8, {0}, {{255}, {1}, {128}});
    // Apart from white, each blank has one component at 1 and the others at 0, so a check that
    // leaves out a component finds extra black pixels.
    const std::string rgb8 = Samples(8, {0, 0, 0}, {{255, 255, 255}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}});
    // Serves the image masks as well: without /Decode a 0 bit in a mask is painted, so exactly the
    // picture's black pixels take the fill colour.
    const std::string bits = PackedBits(kWidth, kHeight, White()); // a 1 bit is white
    // The contents are deliberately no ICC profile, so the cases built on it pass only if /N alone
    // is enough to settle how the samples are read.
    const std::string icc1 = PdfStream("/N 1", "not a profile");
    const std::string icc3 = PdfStream("/N 3", "not a profile");
    const std::string mask = "/ImageMask true /BitsPerComponent 1";
    // The last argument corresponds to the /K entry the cases give with these codes: -1 for Group
    // 4, 0 for Group 3.
    const std::string g4 = FaxCodes(kWidth, kHeight, Black(), -1);
    const std::string g3 = FaxCodes(kWidth, kHeight, Black(), 0);
    // Ends just before the number of bits, which each case appends. A /Decode pair maps samples
    // linearly: with four bits and [0.5 0], sample 15 gives 0 and 14 gives about 0.033, so only 15
    // is black; with [0.5 1] the lowest value is 0.5 and nothing is.
    const std::string grey = "/ColorSpace /DeviceGray /BitsPerComponent ";
    // In the 8-bit indexed case the blanks are the indexes 1, 3, 2 in turn and entry 2 is black as
    // well, so the blanks at place 2 are added: 93 blanks would add 31. In the 2-bit case index 3
    // lies past the last entry, 1, and is read as entry 1, which is black. With /BlackIs1 and no
    // /Decode the codes' black becomes 1, which grey shows white, so the complement is counted.
    return {
        {"grey 8, no filter", ImagePage(grey + "8", grey8), all},
        {"grey 8 Flate", ImagePage(grey + "8 /Filter /FlateDecode", Deflated(grey8)), all},
        {"grey 8 Flate, TIFF predictor",
         ImagePage(grey + "8 /Filter /FlateDecode /DecodeParms << /Predictor 2 /Columns "
                       + std::to_string(kWidth) + " >>",
                   Deflated(TiffPredicted(grey8, kWidth))),
         all},
        {"grey 8 ASCII hex and run-length",
         ImagePage(grey + "8 /Filter [/ASCIIHexDecode /RunLengthDecode]", Hex(RunLength(grey8))),
         all},
        {"grey 8, black as 255 through /Decode [1 0]",
         ImagePage(grey + "8 /Decode [1 0]", Samples(8, {255}, {{0}, {254}, {128}})), all},
        {"grey 4, a /Decode that leaves no black",
         ImagePage(grey + "4 /Decode [0.5 1]", Samples(4, {0}, {{15}, {3}})), 0},
        {"grey 4, /Decode [0.5 0]: only 15 black",
         ImagePage(grey + "4 /Decode [0.5 0]", Samples(4, {15}, {{0}, {14}, {3}})), all},
        {"grey 2", ImagePage(grey + "2", Samples(2, {0}, {{3}, {1}, {2}})), all},
        {"grey 16, big-endian", ImagePage(grey + "16", Samples(16, {0}, {{65535}, {1}, {256}})), all},
        {"grey 16, /Decode [1 0]",
         ImagePage(grey + "16 /Decode [1 0]", Samples(16, {65535}, {{0}, {65534}, {255}})), all},
        {"grey 16, /Decode [0 2]",
         ImagePage(grey + "16 /Decode [0 2]", Samples(16, {0}, {{1}, {65535}})), all},
        {"bilevel, a 1 bit white", ImagePage(grey + "1", bits), all},
        {"bilevel, a 1 bit black through /Decode [1 0]",
         ImagePage(grey + "1 /Decode [1 0]", PackedBits(kWidth, kHeight, Black())), all},
        {"CalGray", ImagePage("/ColorSpace [/CalGray << /WhitePoint [1 1 1] >>] /BitsPerComponent 8", grey8), all},
        {"ICC-based grey", ImagePage("/ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8", grey8, "", {icc1}), all},
        {"RGB 8", ImagePage("/ColorSpace /DeviceRGB /BitsPerComponent 8", rgb8), all},
        {"RGB 16",
         ImagePage("/ColorSpace /DeviceRGB /BitsPerComponent 16",
                   Samples(16, {0, 0, 0}, {{65535, 65535, 65535}, {0, 0, 1}, {256, 0, 0}})),
         all},
        {"RGB 4", ImagePage("/ColorSpace /DeviceRGB /BitsPerComponent 4",
                            Samples(4, {0, 0, 0}, {{15, 15, 15}, {0, 0, 1}, {1, 0, 0}})), all},
        {"RGB 8, inverted through /Decode",
         ImagePage("/ColorSpace /DeviceRGB /BitsPerComponent 8 /Decode [1 0 1 0 1 0]",
                   Samples(8, {255, 255, 255}, {{0, 0, 0}, {255, 255, 254}})), all},
        {"CalRGB", ImagePage("/ColorSpace [/CalRGB << /WhitePoint [1 1 1] >>] /BitsPerComponent 8", rgb8), all},
        {"ICC-based RGB", ImagePage("/ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8", rgb8, "", {icc3}), all},
        {"indexed 8 over RGB, two black entries",
         ImagePage("/ColorSpace [/Indexed /DeviceRGB 3 <000000 FFFFFF 000000 010101>] /BitsPerComponent 8",
                   Samples(8, {0}, {{1}, {3}, {2}})),
         all + InTurn(kWidth * kHeight - all, 3, 2)},
        {"indexed 2 over grey, the table a stream, an index past it taken as the last",
         ImagePage("/ColorSpace [/Indexed /DeviceGray 1 6 0 R] /BitsPerComponent 2",
                   Samples(2, {3}, {{0}}), "", {PdfStream("", std::string("\xFF\x00", 2))}),
         all},
        {"indexed 1 over ICC-based RGB, in a named colour space",
         ImagePage("/ColorSpace /Scan /BitsPerComponent 1", PackedBits(kWidth, kHeight, Black()), "",
                   {icc3}, "/ColorSpace << /Scan [/Indexed [/ICCBased 6 0 R] 1 <FFFFFF000000>] >>"),
         all},
        {"image mask, 0 g", ImagePage(mask, bits, "0 g"), all},
        {"image mask, the initial fill", ImagePage(mask, bits), all},
        {"image mask, 0 0 0 rg", ImagePage(mask, bits, "0 0 0 rg"), all},
        {"image mask, 0 0 0 1 k", ImagePage(mask, bits, "0 0 0 1 k"), all},
        {"image mask, /DeviceRGB cs 0 0 0 sc", ImagePage(mask, bits, "/DeviceRGB cs 0 0 0 sc"), all},
        {"image mask, /Decode [1 0]",
         ImagePage(mask + " /Decode [1 0]", PackedBits(kWidth, kHeight, Black()), "0 g"), all},
        {"image mask painted red", ImagePage(mask, bits, "1 0 0 rg"), 0},
        {"image mask painted grey, black in a saved state",
         ImagePage(mask, bits, "0.5 g q 0 g Q"), 0},
        {"CCITT G4, a code's black 0", ImagePage(grey + "1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + std::to_string(kWidth) + " >>", g4), all},
        {"CCITT G4, /BlackIs1 and /Decode [1 0]",
         ImagePage(grey + "1 /Decode [1 0] /Filter /CCITTFaxDecode /DecodeParms << /K -1 /BlackIs1 true /Columns "
                       + std::to_string(kWidth) + " >>",
                   g4),
         all},
        {"CCITT G4, /BlackIs1: the codes' white black",
         ImagePage(grey + "1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /BlackIs1 true /Columns "
                       + std::to_string(kWidth) + " >>",
                   g4),
         kWidth * kHeight - all},
        {"CCITT G4 in ASCII hex", ImagePage(grey + "1 /Filter [/AHx /CCF] /DecodeParms [null << /K -1 /Columns " + std::to_string(kWidth) + " >>]", Hex(g4)), all},
        {"CCITT G4 image mask",
         ImagePage(mask + " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns " + std::to_string(kWidth) + " >>", g4, "0 g"),
         all},
        {"CCITT G3 with ends of line",
         ImagePage(grey + "1 /Filter /CCITTFaxDecode /DecodeParms << /K 0 /EndOfLine true /Columns "
                       + std::to_string(kWidth) + " >>",
                   g3),
         all},
        {"inline grey 8",
         OnePagePdf("q 144 0 0 96 0 0 cm BI /W " + std::to_string(kWidth) + " /H " + std::to_string(kHeight)
                        + " /CS /G /BPC 8 ID " + grey8 + "\nEI Q",
                    "", {}),
         all},
        {"inline Flate RGB",
         OnePagePdf("q 144 0 0 96 0 0 cm BI /W " + std::to_string(kWidth) + " /H " + std::to_string(kHeight)
                        + " /CS /RGB /BPC 8 /F /Fl ID " + Deflated(rgb8) + "\nEI Q",
                    "", {}),
         all},
        {"inline indexed, the colour space named in the resources",
         OnePagePdf("q 144 0 0 96 0 0 cm BI /W " + std::to_string(kWidth) + " /H " + std::to_string(kHeight)
                        + " /CS /P0 /BPC 1 /F /AHx ID " + Hex(PackedBits(kWidth, kHeight, Black())) + "\nEI Q",
                    "/ColorSpace << /P0 [/I /G 1 <FF00>] >>", {}),
         all},
        {"inline CCITT G4 image mask",
         OnePagePdf("q 0 g 144 0 0 96 0 0 cm BI /W " + std::to_string(kWidth) + " /H " + std::to_string(kHeight)
                        + " /IM true /F /CCF /DP << /K -1 /Columns " + std::to_string(kWidth) + " >> ID " + g4
                        + "\nEI Q",
                    "", {}),
         all},
        {"inside a form, its own resources",
         OnePagePdf("q 2 0 0 2 0 0 cm /Fm0 Do Q", "/XObject << /Fm0 5 0 R >>",
                    {PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 72 48] /Resources << /XObject << /Im0 6 0 R >> >>",
                               "q 72 0 0 48 0 0 cm /Im0 Do Q"),
                     PdfStream("/Type /XObject /Subtype /Image " + Size() + " " + grey + "8", grey8)}),
         all},
        {"drawn rotated a quarter turn",
         OnePagePdf("q 0 96 -144 0 144 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                    {PdfStream("/Type /XObject /Subtype /Image " + Size() + " " + grey + "8", grey8)},
                    "[0 0 144 96]"),
         all},
    };
}

TEST(PdfForms, EveryFormCountsExactlyThePixelsItShowsBlack)
{
    for (const FormCase& form : FormCases()) {
        SCOPED_TRACE(form.name);
        const Outcome outcome = Measure(form.pdf);
        EXPECT_EQ(outcome.failure, "");
        // The size expected is the image's own 19 by 7, also for the image drawn rotated and the
        // one drawn inside a scaled form.
        EXPECT_EQ(outcome.width, kWidth);
        EXPECT_EQ(outcome.height, kHeight);
        EXPECT_EQ(static_cast<std::int64_t>(outcome.black), form.black);
    }
}

// --- which pages hold one whole image -----------------------------------------------

const char kNoImage[] = "PDF page holds no scanned image";
// These texts are complete for a document of one page; with several pages the reader adds the page
// number in brackets.
const char kSeveral[] = "PDF page holds more than one image";
const char kPartly[] = "PDF page shows only part of its image";

// Varies only the page contents and the page's boxes around one fixed image, so a different answer
// can come only from how the image is placed, clipped or repeated.
TEST(PdfPages, APageIsMeasuredOnlyWhenItDrawsOneImageWhole)
{
    const std::string grey8 = Samples(8, {0}, {{255}});
    const std::string image = PdfStream("/Type /XObject /Subtype /Image " + Size()
                                            + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                                        grey8);
    // The media box text is placed in the page as it stands, so a case can append another entry
    // after the array, as the crop box case does.
    const auto page = [&](const std::string& content, const std::string& mediaBox = "[0 0 144 96]",
                          const std::string& extra = "") {
        // /Im0 and /Im1 name the same object, so drawing both still counts as two images. The
        // form's box is 1 by 0.5 units; scaled by 144 and 96 it leaves only the lower half of the
        // image visible.
        return OnePagePdf(content, "/XObject << /Im0 5 0 R /Im1 5 0 R /Fm0 6 0 R >> " + extra,
                          {image,
                           PdfStream("/Type /XObject /Subtype /Form /BBox [0 0 1 0.5]",
                                     "/Im0 Do")},
                          mediaBox);
    };
    // An image fills the unit square, so this matrix spreads it over 144 by 96 points, the default
    // media box.
    const std::string whole = "144 0 0 96 0 0 cm /Im0 Do";
    // The limits are tried from both sides. The rounding case reaches 0.15 points past the top and
    // right and 0.1 past the other edges and is taken; a width of 154 goes 10 points over and is
    // refused. The large triangle's slanted side is x + y = 390, and the page's far corner has 144
    // + 96 = 240, so nothing is cut. Two rectangles that together cover the page are refused all
    // the same.
    const struct {
        const char* name;
        std::string pdf;
        std::string failure;
    } cases[] = {
        {"the whole page", page("q " + whole + " Q"), ""},
        {"a small part of the page", page("q 20 0 0 10 50 40 cm /Im0 Do Q"), ""},
        {"reaching a quarter point past the page (a writer's rounding)",
         page("q 144.25 0 0 96.25 -0.1 -0.1 cm /Im0 Do Q"), ""},
        {"with invisible text over it",
         page("q " + whole + " Q BT 3 Tr /F1 12 Tf 10 10 Td (testo) Tj ET", "[0 0 144 96]",
              "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"),
         ""},
        {"with visible paths and text besides", page("q " + whole + " Q 0 0 10 10 re f BT ET"), ""},
        {"clipped to the page", page("q 0 0 144 96 re W n " + whole + " Q"), ""},
        {"clipped to a larger triangle", page("q -10 -10 m 400 -10 l -10 400 l h W n " + whole + " Q"), ""},
        {"clipped before, the clip restored", page("q 0 0 10 10 re W n Q q " + whole + " Q"), ""},
        {"a name that draws nothing besides", page("q /Missing Do " + whole + " Q"), ""},
        {"a text-only page", page("BT /F1 12 Tf (testo) Tj ET"), kNoImage},
        {"an empty page", page(""), kNoImage},
        {"the image twice", page("q " + whole + " Q q " + whole + " Q"), kSeveral},
        {"two names of one image", page("q " + whole + " /Im1 Do Q"), kSeveral},
        {"an image and an inline image",
         page("q " + whole + " Q BI /W 1 /H 1 /CS /G /BPC 8 ID x\nEI"), kSeveral},
        {"reaching past the page", page("q 154 0 0 96 0 0 cm /Im0 Do Q"), kPartly},
        {"cut by the crop box", page("q " + whole + " Q", "[0 0 144 96] /CropBox [0 0 100 96]"), kPartly},
        {"clipped to its left half", page("q 0 0 72 96 re W n " + whole + " Q"), kPartly},
        {"clipped by a curve", page("q 0 0 m 144 0 l 144 96 c h W n " + whole + " Q"), kPartly},
        {"clipped by two rectangles", page("q 0 0 72 96 re 72 0 72 96 re W n " + whole + " Q"), kPartly},
        {"clipped by text", page("q BT 7 Tr (testo) Tj ET " + whole + " Q"), kPartly},
        {"cut by its form's box", page("q 144 0 0 96 0 0 cm /Fm0 Do Q"), kPartly},
        {"flattened to a line", page("q 144 0 0 0 0 0 cm /Im0 Do Q"), kPartly},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty expected text means the page is measured.
        EXPECT_EQ(Measure(c.pdf).failure, c.failure);
    }
}

// Each page is measured or refused on its own; in a document of several the
// refusal names its page.
TEST(PdfPages, ADocumentsPagesAreMeasuredEachOnItsOwn)
{
    const std::string grey8 = Samples(8, {0}, {{255}});
    // Objects are numbered by their place in this list, from 1, so inserting one shifts every
    // reference after it. The root's kids are 3, 4 and 5, and 4 is itself a node holding page 7,
    // so the pages in reading order are 3, 7, 5. Box and resources stand only on the root and have
    // to be inherited. Pages 7 and 5 share the text-only contents in object 8.
    const std::string pdf = RawPdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 144 96]"
        " /Resources << /XObject << /Im0 9 0 R >> >> >>",
        "<< /Type /Page /Parent 2 0 R /Contents 6 0 R >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [7 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 8 0 R /Rotate 90 >>",
        PdfStream("", "q 144 0 0 96 0 0 cm /Im0 Do Q"),
        "<< /Type /Page /Parent 4 0 R /Contents 8 0 R >>",
        PdfStream("", "BT (testo) Tj ET"),
        PdfStream("/Type /XObject /Subtype /Image " + Size() + " /ColorSpace /DeviceGray /BitsPerComponent 8", grey8),
    });
    const MemorySource file(pdf);
    const pdf::PdfLayout layout = pdf::ReadPdfLayout(file);
    ASSERT_EQ(layout.pages.size(), 3u);
    EXPECT_FALSE(layout.pages[0].refusal) << layout.pages[0].refusal->what();
    EXPECT_EQ(pdf::CountBlackInPdfPage(file, layout.pages[0], {}), static_cast<std::uint64_t>(CountMask(Picture())));
    // 144 points are 2 inches, so 19 pixels across give 9.5 per inch; 96 points are 4/3 inch, so 7
    // pixels down give 5.25. The tolerance only absorbs floating-point rounding.
    EXPECT_NEAR(layout.pages[0].pixelsPerInchAcross, kWidth / 2.0, 1e-9);
    EXPECT_NEAR(layout.pages[0].pixelsPerInchDown, kHeight / (96.0 / 72), 1e-9);
    // Indexes 1 and 2 are reported as pages 2 and 3, both in the text and in the error's details.
    // The index 2 page also carries /Rotate 90, which must not change its refusal.
    for (const std::size_t i : {1u, 2u}) {
        ASSERT_TRUE(layout.pages[i].refusal);
        const Error& refusal = *layout.pages[i].refusal;
        EXPECT_EQ(refusal.what(), std::string(kNoImage) + " (page " + std::to_string(i + 1) + ")");
        EXPECT_EQ(refusal.Kind(), tavo::ErrorKind::PdfPageWithoutImage);
        EXPECT_EQ(refusal.Details().page, i + 1);
    }
    // Counting a page the layout has refused must throw that page's refusal rather than return a
    // number; if nothing is thrown, ADD_FAILURE marks the test as failed.
    try {
        pdf::CountBlackInPdfPage(file, layout.pages[1], {});
        ADD_FAILURE() << "a refused page was counted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), std::string(kNoImage) + " (page 2)");
    }
}

// --- what is refused ---------------------------------------------------------------------

TEST(PdfRefusals, FormsThatCannotBeMeasuredSaySo)
{
    const std::string grey8 = Samples(8, {0}, {{255}});
    // Four bytes a pixel, 532 in all. The Lab case takes the first 399 of them, the right length
    // for three components, so that it cannot be refused for missing data instead.
    const std::string cmyk = Samples(8, {0, 0, 0, 255}, {{0, 0, 0, 0}});
    // Twenty bytes of a longer Flate stream, so the data breaks off before the image is complete.
    const std::string stroke = Deflated(grey8).substr(0, 20);
    const struct {
        const char* name;
        std::string pdf;
        // Empty has another meaning here than in the page cases above: the document must still be
        // refused as invalid, but the detail in brackets is left open.
        std::string failure;
    } cases[] = {
        {"JBIG2", ImagePage("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode", "jbig2"),
         "PDF images in JBIG2 compression cannot be measured"},
        {"CMYK", ImagePage("/ColorSpace /DeviceCMYK /BitsPerComponent 8", cmyk),
         "PDF images in CMYK colours cannot be measured"},
        {"ICC-based CMYK",
         ImagePage("/ColorSpace [/ICCBased 6 0 R] /BitsPerComponent 8", cmyk, "", {PdfStream("/N 4", "")}),
         "PDF images in CMYK colours cannot be measured"},
        {"indexed over CMYK",
         ImagePage("/ColorSpace [/Indexed /DeviceCMYK 0 <00000000>] /BitsPerComponent 8", grey8),
         "PDF images in CMYK colours cannot be measured"},
        {"DeviceN",
         ImagePage("/ColorSpace [/DeviceN [/Black] /DeviceGray 6 0 R] /BitsPerComponent 8", grey8, "",
                   {"<< /FunctionType 2 /Domain [0 1] /N 1 >>"}),
         "PDF images in DeviceN colours cannot be measured"},
        {"Separation",
         ImagePage("/ColorSpace [/Separation /Black /DeviceGray 6 0 R] /BitsPerComponent 8", grey8, "",
                   {"<< /FunctionType 2 /Domain [0 1] /N 1 >>"}),
         "PDF images in Separation colours cannot be measured"},
        {"Lab", ImagePage("/ColorSpace [/Lab << /WhitePoint [1 1 1] >>] /BitsPerComponent 8", cmyk.substr(0, 3 * kWidth * kHeight)),
         "PDF images in Lab colours cannot be measured"},
        {"an image mask painted in a pattern",
         ImagePage("/ImageMask true /BitsPerComponent 1", PackedBits(kWidth, kHeight, Black()), "/Pattern cs /P0 scn"),
         "PDF image masks painted in pattern colours cannot be measured"},
        {"CCITT G4 codes aligned to bytes",
         ImagePage("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /EncodedByteAlign true /Columns 19 >>", "x"),
         "PDF images in CCITT Group 4 codes aligned to bytes cannot be measured"},
        {"2^31 columns",
         OnePagePdf("q 144 0 0 96 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                    {PdfStream("/Subtype /Image /Width 2147483648 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 1", "")}),
         "Bitmap image is too big to measure (2147483648 x 1 pixels)"},
        {"rows too long for the row budget",
         OnePagePdf("q 144 0 0 96 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                    {PdfStream("/Subtype /Image /Width 200000000 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 16", "")}),
         "Bitmap image is too big to measure (200000000 x 1 pixels)"},
        {"a stream cut short", ImagePage("/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode", stroke),
         ""},
        {"too few rows", ImagePage("/ColorSpace /DeviceGray /BitsPerComponent 8", grey8.substr(0, 3 * kWidth)),
         "Bitmap image is not valid (image data ends at row 3 of 7)"},
        {"contents qpdf's parser finds broken",
         OnePagePdf("q 144 0 0 96 0 0 cm /Im0 Do Q <zz>", "/XObject << /Im0 5 0 R >>",
                    {PdfStream("/Subtype /Image " + Size() + " /ColorSpace /DeviceGray /BitsPerComponent 8", grey8)}),
         "Bitmap image is not valid (invalid character (z) in hexstring)"},
        {"CCITT codes in RGB colours",
         ImagePage("/ColorSpace /DeviceRGB /BitsPerComponent 1 /Filter /CCITTFaxDecode", "x"),
         "Bitmap image is not valid (CCITT image in RGB colours)"},
        {"no colour space", ImagePage("/BitsPerComponent 8", grey8),
         "Bitmap image is not valid (image without a colour space)"},
        {"no width", OnePagePdf("q 144 0 0 96 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                                {PdfStream("/Subtype /Image /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8", "x")}),
         "Bitmap image is not valid (image without a size)"},
    };
    // Several cases carry data that is no image at all, such as the JBIG2 one, so the expected
    // text has to come from the image's entries. In the case of too few rows, 57 bytes at 19 a row
    // make 3 full rows, hence the end at row 3 of 7.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Measure(c.pdf);
        if (c.failure.empty())
            EXPECT_TRUE(outcome.failure.starts_with("Bitmap image is not valid (")) << outcome.failure;
        else
            EXPECT_EQ(outcome.failure, c.failure);
    }
}

// --- a viewer's window, the progress of a pass -----------------------------------------------

TEST(PdfRows, AWindowGetsItsRowsOnlyAndTheProgressRunsToTheLastRow)
{
    const std::string g4 = FaxCodes(kWidth, kHeight, Black(), -1);
    // Runs the same checks over two filters, Flate and CCITT, since a window that starts below the
    // top needs its rows found in each kind of compressed data.
    for (const std::string& pdf :
         {ImagePage("/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                    Deflated(Samples(8, {0}, {{255}}))),
          ImagePage("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 19 >>", g4)}) {
        const MemorySource file(pdf);
        // The page is copied, because the layout is a temporary that is gone at the end of this
        // statement; a reference into it would dangle. The loop variable is also called pdf, but a
        // name before :: is looked up only among namespaces and types, so pdf:: still works.
        const pdf::PdfPage page = pdf::ReadPdfLayout(file).pages.front();
        std::vector<std::int32_t> rows;
        std::int64_t black = 0;
        // The window covers rows 2, 3 and 4 and is narrower than the image, yet the row handed
        // over starts at the image's left edge: the callback counts all 19 columns, as does the
        // expected total below.
        pdf::DecodePdfPageRegion(file, page, Region{3, 2, 5, 3},
                                 [&](std::int32_t y, const PackedForm& form, const std::uint8_t* row,
                                     std::uint32_t) {
                                     rows.push_back(y);
                                     black += static_cast<std::int64_t>(form.CountBlack(row, kWidth));
                                 });
        // Compares order as well as content, so a row delivered twice, late or from outside the
        // window fails.
        EXPECT_EQ(rows, (std::vector<std::int32_t>{2, 3, 4}));
        std::int64_t expected = 0;
        for (std::int32_t y = 2; y < 5; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                expected += Picture().black[static_cast<std::size_t>(y * kWidth + x)];
        EXPECT_EQ(black, expected);

        // Progress may repeat a value but not fall back, and the total is the number of rows.
        // Starting at 0 also means that a callback that is never called fails the last check,
        // which wants 7.
        std::uint64_t last = 0;
        pdf::CountBlackInPdfPage(file, page, [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_GE(done, last);
            EXPECT_EQ(total, static_cast<std::uint64_t>(kHeight));
            last = done;
        });
        EXPECT_EQ(last, static_cast<std::uint64_t>(kHeight));
    }
}

} // namespace
