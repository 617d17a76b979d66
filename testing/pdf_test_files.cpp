/*
 * Builds PDF files as plain strings, from well-formed single pages to documents meant to exhaust a
 * reader. Object bodies are joined by RawPdf, which numbers them by their place in the list and
 * works out the cross-reference table; OnePagePdf and TreePdf put the fixed leading objects in
 * front and hand over to it. References such as "5 0 R" are written by hand in the bodies, so
 * inserting or reordering an object means renumbering them. Deflated, PackedBits and FaxCodes
 * prepare stream data, the last by having libtiff encode a temporary file.
 */
#include "testing/pdf_test_files.h"

#include <stdexcept>

#include <tiffio.h>
#include <zlib.h>

#include "testing/temp_dir.h"
#include "testing/tiff_test_files.h"

namespace tavo::testing {

// The length counts the data alone; the line breaks after "stream" and before "endstream" are not
// part of it.
std::string PdfStream(const std::string& entries, const std::string& data)
{
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

// The body at index i becomes object i + 1, and the trailer names object 1 as the root, so the
// catalog must come first.
std::string RawPdf(const std::vector<std::string>& objects, const std::string& trailer)
{
    // The comment line of four bytes above 127 marks the file as binary for tools that would treat
    // it as text. These two lines take 15 bytes, so object 1 starts at offset 15.
    std::string out = "%PDF-1.7\n%\xe2\xe3\xcf\xd3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        // Must be noted before the object is appended, as the table points at the first digit of
        // its number.
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    // The table has one entry more than there are objects: entry 0 is the head of the list of free
    // objects, with generation 65535.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        std::string field = std::to_string(offset);
        // Each entry is exactly 20 bytes, the space before the line break included, because
        // readers find entries by multiplying. Offset 15 becomes 0000000015. An offset of more
        // than ten digits would not fit the field.
        out += std::string(10 - field.size(), '0') + field + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailer
        + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

// The first of `more` becomes object 5, which is the number the resources have to use for it.
std::string OnePagePdf(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& more, const std::string& mediaBox)
{
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox " + mediaBox
            + " /Contents 4 0 R /Resources << " + resources + " >> >>",
        PdfStream("", content),
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return RawPdf(objects);
}

std::string Deflated(const std::string& data)
{
    // The worst-case size, so that compress cannot run out of room; it then sets size to the bytes
    // really used, and the string is cut to that.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress(reinterpret_cast<Bytef*>(out.data()), &size,
                 reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()))
        != Z_OK)
        throw std::runtime_error("Deflated: zlib failed");
    out.resize(size);
    return out;
}

// Expects width x height flags, row by row from the top. With a width of 10 each row takes two
// bytes and pixel 9 is bit 0x40 of the second; the bits left over stay 0.
std::string PackedBits(std::uint32_t width, std::uint32_t height, const std::vector<bool>& ones)
{
    const std::size_t rowBytes = (width + 7) / 8;
    std::string out(rowBytes * height, '\0');
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            if (ones[std::size_t{y} * width + x])
                out[y * rowBytes + x / 8] = static_cast<char>(out[y * rowBytes + x / 8] | (0x80 >> (x % 8)));
        }
    }
    return out;
}

// Only the sign of k counts: any k from 0 up picks the Group 3 encoder. The page is written to a
// TIFF file and its strip read back undecoded, which yields the bare codes without the container.
std::string FaxCodes(std::uint32_t width, std::uint32_t height, const std::vector<bool>& black,
                     int k)
{
    const TempDir dir("tavo-fax");
    TiffPagePicture page = G4Page(width, height, black);
    if (k >= 0)
        page.compression = COMPRESSION_CCITTFAX3;
    WriteTiff(dir.Path("page.tif"), {page});
    TIFF* tiff = TIFFOpen(dir.Path("page.tif").c_str(), "r");
    // The codes must be one continuous piece. With several strips, reading strip 0 would silently
    // return only the top rows.
    if (tiff == nullptr || TIFFNumberOfStrips(tiff) != 1)
        throw std::runtime_error("FaxCodes: libtiff wrote no single strip");
    std::string codes(static_cast<std::size_t>(TIFFRawStripSize(tiff, 0)), '\0');
    const tmsize_t read = TIFFReadRawStrip(tiff, 0, codes.data(), static_cast<tmsize_t>(codes.size()));
    // Closed before the result is checked, so a failed read does not leave the file open.
    TIFFClose(tiff);
    if (read < 0)
        throw std::runtime_error("FaxCodes: cannot read the strip back");
    codes.resize(static_cast<std::size_t>(read));
    return codes;
}

namespace {

// Sixteen zero bytes are the 8 x 2 samples of 8 bits each, and zero is black in DeviceGray.
std::string ImageObject()
{
    return PdfStream("/Subtype /Image /Width 8 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8",
                     std::string(16, '\0'));
}

// A page tree whose root is object 2, its other nodes given from object 3 on;
// pages are "<< /Type /Page ... >>" drawing object 5's image, the tree's last
// objects.
std::string TreePdf(const std::vector<std::string>& nodes)
{
    // The first of the nodes becomes object 2, the next object 3, and so on.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    objects.insert(objects.end(), nodes.begin(), nodes.end());
    return RawPdf(objects);
}

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string out;
    // Reserved at once, since some callers ask for a million copies.
    out.reserve(text.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += text;
    return out;
}

} // namespace

std::vector<HostilePdf> HostilePdfs()
{
    std::vector<HostilePdf> cases;
    // Refers to its contents as object 4 and its image as object 5, so the trees below list root,
    // page, contents and image in that order, and further nodes start at object 6.
    const std::string page =
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8 2] /Contents 4 0 R"
        " /Resources << /XObject << /Im0 5 0 R >> >> >>";
    // Stretches the unit square an image is drawn in to 8 x 2, which fills the page's media box.
    const std::string contents = PdfStream("", "q 8 0 0 2 0 0 cm /Im0 Do Q");
    // A million pages claimed, and a million page references really there
    // (all the same page).
    cases.push_back({"a page tree claiming a million pages",
                     TreePdf({"<< /Type /Pages /Kids [3 0 R] /Count 1000000 >>", page, contents,
                              ImageObject()})});
    cases.push_back({"a page tree of a million references",
                     TreePdf({"<< /Type /Pages /Kids [" + Repeated("3 0 R ", 1000000) + "] /Count 1 >>",
                              page, contents, ImageObject()})});
    // A node reached from itself, and 2^40 paths through 40 nodes.
    cases.push_back({"a page tree that loops",
                     TreePdf({"<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 2 >>", page, contents,
                              ImageObject()})});
    {
        // The loop makes objects 6 to 45, each naming the next one twice, and object 46 leads to
        // the page. Every level doubles the number of ways down, so a reader that walks them all
        // never finishes, though the file stays small.
        std::vector<std::string> nodes = {"<< /Type /Pages /Kids [6 0 R 6 0 R] /Count 1 >>", page,
                                          contents, ImageObject()};
        for (int level = 0; level < 40; ++level)
            nodes.push_back("<< /Type /Pages /Kids [" + std::to_string(7 + level) + " 0 R "
                            + std::to_string(7 + level) + " 0 R] >>");
        nodes.push_back("<< /Type /Pages /Kids [3 0 R] >>");
        cases.push_back({"a page tree of 2^40 paths", TreePdf(nodes)});
    }
    {
        std::vector<std::string> nodes = {"<< /Type /Pages /Kids [6 0 R] /Count 1 >>", page,
                                          contents, ImageObject()};
        // Objects 6 to 1005 each have a single child, and object 1006 holds the page. There is
        // only one path, so the depth alone is the strain, as on a reader that recurses.
        for (int level = 0; level < 1000; ++level)
            nodes.push_back("<< /Type /Pages /Kids [" + std::to_string(7 + level) + " 0 R] >>");
        nodes.push_back("<< /Type /Pages /Kids [3 0 R] >>");
        cases.push_back({"a page tree nested a thousand deep", TreePdf(nodes)});
    }
    // The brackets are balanced and sit in the page's own dictionary, so a reader has to get past
    // them to use the page at all.
    cases.push_back({"an object nested a million arrays deep",
                     TreePdf({"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8 2] /Contents 4 0 R"
                              " /Resources << /XObject << /Im0 5 0 R >> >> /Deep "
                                  + Repeated("[", 1000000) + Repeated("]", 1000000) + " >>",
                              contents, ImageObject()})});
    cases.push_back({"contents nested a million arrays deep",
                     OnePagePdf(Repeated("[", 1000000) + " Do", "", {})});
    // The object is spelled out instead of using PdfStream, which would write the true length of
    // 16. The number claimed does not fit in 32 bits.
    cases.push_back({"a stream claiming gigabytes",
                     TreePdf({"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, contents,
                              "<< /Subtype /Image /Width 8 /Height 2 /ColorSpace /DeviceGray"
                              " /BitsPerComponent 8 /Length 99999999999 >>\nstream\n"
                                  + std::string(16, '\0') + "\nendstream"})});
    // The length refers to object 5, the very stream it belongs to, so looking it up leads back to
    // the same question.
    cases.push_back({"a stream whose length is itself",
                     TreePdf({"<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page, contents,
                              "<< /Subtype /Image /Width 8 /Height 2 /ColorSpace /DeviceGray"
                              " /BitsPerComponent 8 /Length 5 0 R >>\nstream\n"
                                  + std::string(16, '\0') + "\nendstream"})});
    // 2147483648 is one more than a signed 32-bit integer can hold, while the data is a single
    // byte.
    cases.push_back({"an image claiming 2^31 columns",
                     OnePagePdf("q 8 0 0 2 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                                {PdfStream("/Subtype /Image /Width 2147483648 /Height 2 /ColorSpace"
                                           " /DeviceGray /BitsPerComponent 1", "x")})});
    // At 1 bit a pixel the image would need 128 MiB. The data inflates to 4096 bytes, which is
    // just its first row of 32768 / 8 bytes.
    cases.push_back({"an image claiming 2^30 pixels in a few bytes",
                     OnePagePdf("q 8 0 0 2 0 0 cm /Im0 Do Q", "/XObject << /Im0 5 0 R >>",
                                {PdfStream("/Subtype /Image /Width 32768 /Height 32768 /ColorSpace"
                                           " /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                                           Deflated(std::string(4096, '\0')))})});
    // Inflates to 17 MiB of spaces, which hold no operator, so the cost lies purely in unpacking
    // and scanning.
    cases.push_back({"contents of more than 16 MiB in a few kilobytes",
                     RawPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                             "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8 2] /Contents 4 0 R >>",
                             PdfStream("/Filter /FlateDecode",
                                       Deflated(std::string(17u << 20, ' ')))})});
    // The form's own resources give the name Fm0 to object 5, the form itself.
    cases.push_back({"a form that draws itself",
                     OnePagePdf("/Fm0 Do", "/XObject << /Fm0 5 0 R >>",
                                {PdfStream("/Subtype /Form /BBox [0 0 8 2] /Resources << /XObject << /Fm0 5 0 R >> >>",
                                           "/Fm0 Do")})});
    {
        // The forms become objects 5 to 44, each drawing the next one twice, and the image is
        // object 45, still under the name Fm0. Drawn in full, that is 2^40 images.
        std::vector<std::string> forms;
        for (int depth = 0; depth < 40; ++depth)
            forms.push_back(PdfStream("/Subtype /Form /BBox [0 0 8 2] /Resources << /XObject << /Fm0 "
                                          + std::to_string(6 + depth) + " 0 R >> >>",
                                      "/Fm0 Do /Fm0 Do"));
        forms.push_back(ImageObject());
        cases.push_back({"forms nested forty deep, each drawn twice",
                         OnePagePdf("/Fm0 Do", "/XObject << /Fm0 5 0 R >>", forms)});
    }
    // No Q follows, so a reader that keeps a copy for every q holds a million at once.
    cases.push_back({"graphics states saved a million deep",
                     OnePagePdf(Repeated("q ", 1000000), "", {})});
    // The name Cs resolves to the name Cs again, so following names never arrives at a real colour
    // space.
    cases.push_back({"a colour space named after itself",
                     OnePagePdf("q 8 0 0 2 0 0 cm /Im0 Do Q",
                                "/XObject << /Im0 5 0 R >> /ColorSpace << /Cs /Cs >>",
                                {PdfStream("/Subtype /Image /Width 8 /Height 2 /ColorSpace /Cs"
                                           " /BitsPerComponent 8", std::string(16, '\0'))})});
    // Here the loop runs through an indexed space whose base is Cs, the space being defined, so a
    // check on bare names alone would not catch it.
    cases.push_back({"a colour space that refers to itself",
                     OnePagePdf("q 8 0 0 2 0 0 cm /Im0 Do Q",
                                "/XObject << /Im0 5 0 R >> /ColorSpace << /Cs [/Indexed /Cs 1 <0000>] >>",
                                {PdfStream("/Subtype /Image /Width 8 /Height 2 /ColorSpace /Cs"
                                           " /BitsPerComponent 8", std::string(16, '\0'))})});
    return cases;
}


} // namespace tavo::testing
