/*
 * Turns the fax codes of a PDF image into rows by leaving the decoding to the TIFF reader.
 * CcittTiff builds a little-endian TIFF in a string: header, one directory, then the codes
 * unchanged as a single strip. ReadCcittRows holds that string in a MemorySource, reads its layout
 * and decodes the page, passing each row through RowForm to the sink until the sink returns false.
 */
#include "measure/formats/pdf/pdf_ccitt.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_image.h"
#include "measure/formats/pdf/pdf_row_form.h"
#include "measure/formats/tiff/tiff_reader.h"
#include "measure/io/byte_source.h"

namespace tavo::pdf {

namespace {

// Low byte first, to match the "II" byte order mark: 42 becomes the bytes 2A 00.
void Put16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

} // namespace

std::string CcittTiff(const PdfImage& image, const std::string& codes)
{
    const CcittParameters& ccitt = image.ccitt;
    // TIFF compression 2 (Modified Huffman, rows aligned to bytes, no ends of
    // line), 3 (Group 3, one- or two-dimensional) or 4 (Group 4).
    std::uint32_t compression = 3;
    std::uint32_t options = 0;
    if (ccitt.k < 0) {
        if (ccitt.encodedByteAlign)
            throw Error(messages::kPdfImagesNotMeasurable,
                        "in CCITT Group 4 codes aligned to bytes");
        compression = 4;
    } else if (ccitt.k == 0 && ccitt.encodedByteAlign && !ccitt.endOfLine) {
        compression = 2;
    } else {
        // Bit 0 marks two-dimensional coding and bit 2 ends of line filled up to a byte boundary:
        // /K 4 with aligned codes gives 1 | 4 = 5.
        options = (ccitt.k > 0 ? 1u : 0u) | (ccitt.encodedByteAlign ? 4u : 0u);
    }
    struct Entry {
        std::uint16_t tag;
        std::uint16_t type; // 3 SHORT, 4 LONG
        std::uint32_t value;
    };
    std::vector<Entry> entries = {
        {256, 4, static_cast<std::uint32_t>(ccitt.columns)},
        {257, 4, static_cast<std::uint32_t>(image.height)},
        {258, 3, 1},
        {259, 3, compression},
        {262, 3, 0}, // white is 0: libtiff's fax decoder writes a code's black as 1
        {273, 4, 0}, // the strip's offset, set below
        {277, 3, 1},
        {278, 4, static_cast<std::uint32_t>(image.height)},
        {279, 4, static_cast<std::uint32_t>(codes.size())},
    };
    // TIFF wants its entries in ascending order of tag, so the options entry goes last, after 279.
    if (compression == 3)
        entries.push_back({292, 4, options});
    if (compression == 4)
        entries.push_back({293, 4, 0});
    // 2 bytes for the entry count, 12 for each entry, 4 for the next directory's offset. Group 4
    // has 10 entries, so 126 bytes, and its codes start at 8 + 126 = 134. The list must be
    // complete by here, and tag 273 must stay at index 5.
    const std::uint32_t directoryBytes = 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    entries[5].value = 8 + directoryBytes;

    std::string tiff = "II";
    Put16(tiff, 42);
    Put32(tiff, 8);
    Put16(tiff, static_cast<std::uint32_t>(entries.size()));
    for (const Entry& entry : entries) {
        Put16(tiff, entry.tag);
        Put16(tiff, entry.type);
        Put32(tiff, 1);
        // A SHORT fills the first two bytes of the four-byte value field; the other two are
        // padding.
        if (entry.type == 3) {
            Put16(tiff, entry.value);
            Put16(tiff, 0);
        } else {
            Put32(tiff, entry.value);
        }
    }
    // No further directory: the file has one page.
    Put32(tiff, 0);
    tiff += codes;
    return tiff;
}

void ReadCcittRows(PdfDocument& document, const PdfImage& image, const RowSink& sink)
{
    const MemorySource file(CcittTiff(image, CodedBytes(document, image)));
    const tiff::TiffLayout layout = tiff::ReadTiffLayout(file);
    // libtiff gives a code's black as 1; the filter's output is 1 for black
    // only with /BlackIs1.
    RowForm form(image, 1, true, true, !image.ccitt.blackIs1);
    // Thrown from the row callback to leave the decoder early when the sink wants no more rows;
    // that is a normal end, so it is caught here and goes no further.
    struct Stop {};
    try {
        tiff::DecodePageRegion(file, layout.pages.front(),
                               Region{0, 0, layout.pages.front().width, image.height},
                               // a window of whole rows: each comes from its column 0
                               [&](std::int32_t y, const PackedForm&, const std::uint8_t* row,
                                   std::uint32_t) {
                                   if (!sink(y, form.Form(), form.Convert(row)))
                                       throw Stop{};
                               });
    } catch (const Stop&) {
    }
}

} // namespace tavo::pdf
