#pragma once

#include <cstdint>
#include <string>
#include <vector>

// PDF documents put together by hand, byte by byte, for the forms and the
// damage no writer here produces.
namespace tavo::testing {

// A stream object's body: the dictionary's entries (without the brackets),
// its /Length, the data.
std::string PdfStream(const std::string& entries, const std::string& data);

// A document of the objects 1 .. n in order, each given as its body (object 1
// the catalog), with a cross-reference table and a trailer; extra trailer
// entries may be given.
std::string RawPdf(const std::vector<std::string>& objects, const std::string& trailer = "");

// A document of one page, 144 x 96 points unless mediaBox says, drawing
// `content` with the resources' entries given (without the brackets): objects
// 1 catalog, 2 page tree, 3 page, 4 contents, then `more` from object 5 on.
std::string OnePagePdf(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& more,
                       const std::string& mediaBox = "[0 0 144 96]");

// zlib's deflate of the data, as /FlateDecode wants it.
std::string Deflated(const std::string& data);

// Rows of 1-bit samples, each row whole bytes: a 1 bit where one is true.
std::string PackedBits(std::uint32_t width, std::uint32_t height, const std::vector<bool>& ones);

// The CCITT codes of a page (libtiff's encoder) of width x height pixels, a
// code's black where black says: Group 4 (k < 0) or one-dimensional Group 3
// with an end of line before every row (k = 0).
std::string FaxCodes(std::uint32_t width, std::uint32_t height, const std::vector<bool>& black,
                     int k);

// Documents built to cost a reader time or memory: page trees of a million
// pages, that loop or nest without end, objects and contents nested a million
// deep, sizes far beyond the bytes there, forms that draw themselves. Each is
// named for what it does; the image they mean to draw is 8 x 2 black pixels.
struct HostilePdf {
    std::string name;
    std::string bytes;
};
std::vector<HostilePdf> HostilePdfs();

} // namespace tavo::testing
