/*
 * Puts TIFF and PNG files together byte by byte, so that a header can state any size whatever data
 * follows it. Both formats go through one writer of integers at an offset, little-endian for TIFF
 * and big-endian for PNG, which grows the string as needed. Offsets and counts in a TIFF are
 * written as given, while each PNG chunk gets its true length and checksum, so that a reader gets
 * past the framing to the header and the data.
 */
#include "hostile_tiff_png.h"

#include <algorithm>

#include <zlib.h>

namespace tavo::bench {

namespace {

// Any gap before `at` is filled with zeros, and writing at bytes.size() appends. Bits above `size`
// bytes are dropped: 42 in two bytes becomes 2A 00, or 00 2A when big.
void Put(std::string& bytes, std::size_t at, std::uint64_t value, int size, bool big = false)
{
    if (bytes.size() < at + static_cast<std::size_t>(size))
        bytes.resize(at + static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        bytes[at + static_cast<std::size_t>(big ? size - 1 - i : i)] =
            static_cast<char>(value >> (8 * i));
}

std::string Chunk(const std::string& type, const std::string& data)
{
    std::string chunk;
    Put(chunk, 0, data.size(), 4, true);
    chunk += type + data;
    // The checksum covers type and data but not the length, hence the 4. The pointer is into chunk
    // itself, so the sum must be taken before the next Put grows the string.
    const auto* body = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    const uLong crc = crc32(crc32(0, nullptr, 0), body, static_cast<uInt>(chunk.size() - 4));
    Put(chunk, chunk.size(), crc, 4, true);
    return chunk;
}

} // namespace

std::string HandMadeTiff(const std::vector<std::pair<std::uint32_t, std::vector<TiffEntry>>>& ifds,
                         const std::vector<std::pair<std::uint32_t, std::string>>& blocks)
{
    std::string bytes = "II";
    Put(bytes, 2, 42, 2);
    Put(bytes, 4, ifds.empty() ? 0 : ifds.front().first, 4);
    // Blocks go in before the directories, so where the two overlap the directory's bytes win.
    for (const auto& [offset, block] : blocks) {
        if (bytes.size() < offset + block.size())
            bytes.resize(offset + block.size(), '\0');
        std::copy(block.begin(), block.end(), bytes.begin() + offset);
    }
    for (std::size_t i = 0; i < ifds.size(); ++i) {
        std::vector<TiffEntry> entries = ifds[i].second;
        // TIFF wants the entries in ascending order of tag; callers may append theirs in any
        // order.
        std::sort(entries.begin(), entries.end(),
                  [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
        std::size_t at = ifds[i].first;
        Put(bytes, at, entries.size(), 2);
        at += 2;
        for (const TiffEntry& e : entries) {
            Put(bytes, at, e.tag, 2);
            Put(bytes, at + 2, e.type, 2);
            Put(bytes, at + 4, e.count, 4);
            // A single SHORT fills only the first two bytes of the four-byte field. More than one
            // value means the field holds an offset, which needs all four.
            Put(bytes, at + 8, e.value, e.type == 3 && e.count == 1 ? 2 : 4);
            at += 12;
        }
        // A next offset of 0 ends the chain. With nine entries a directory takes 2 + 9 * 12 + 4 =
        // 114 bytes, the least distance between two that must not overlap.
        Put(bytes, at, i + 1 < ifds.size() ? ifds[i + 1].first : 0, 4);
    }
    return bytes;
}

std::vector<TiffEntry> StripPage(std::uint32_t width, std::uint32_t height, std::uint16_t bits,
                                 std::uint16_t compression, std::uint32_t strip,
                                 std::uint32_t stripBytes)
{
    // A fax page's 1 bit is black; a grey page's 0.
    const std::uint16_t photometric = compression == 3 || compression == 4 ? 0 : 1;
    return {{256, 4, 1, width},       {257, 4, 1, height}, {258, 3, 1, bits},
            {259, 3, 1, compression}, {262, 3, 1, photometric}, {273, 4, 1, strip},
            {277, 3, 1, 1},           {278, 4, 1, height},  {279, 4, 1, stripBytes}};
}

std::string HandMadePng(std::uint32_t width, std::uint32_t height, int bits, int colourType,
                        bool interlaced, const std::string& data, const std::string& palette)
{
    std::string header;
    Put(header, 0, width, 4, true);
    Put(header, 4, height, 4, true);
    header += {static_cast<char>(bits), static_cast<char>(colourType), 0, 0,
               static_cast<char>(interlaced ? 1 : 0)};
    std::string png = "\x89PNG\r\n\x1a\n" + Chunk("IHDR", header);
    if (!palette.empty())
        png += Chunk("PLTE", palette);
    return png + Chunk("IDAT", data) + Chunk("IEND", "");
}

// compress replaces the worst-case length with the real one, so a stream shorter than `bytes`
// comes back whole.
std::string ZerosCut(std::size_t n, std::size_t bytes)
{
    const std::string zeros(n, '\0');
    uLongf length = compressBound(static_cast<uLong>(n));
    std::string out(length, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &length,
             reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uLong>(n));
    out.resize(std::min<std::size_t>(length, bytes));
    return out;
}

} // namespace tavo::bench
