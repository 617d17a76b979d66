#include "measure/formats/bmp/bmp_header.h"

#include <algorithm>
#include <array>
#include <climits>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/io/byte_source.h"
#include "measure/io/header_bytes.h"

namespace tavo::bmp {

namespace {

constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sizes, 3-byte table entries
constexpr std::uint32_t kInfoHeaderSize = 40;  // Windows: masks, if any, follow the header
constexpr std::uint32_t kV2HeaderSize = 52;    // + red, green, blue masks
constexpr std::uint32_t kV3HeaderSize = 56;    // + alpha mask
constexpr std::uint32_t kOs2v2HeaderSize = 64; // OS/2 2.x: the Windows fields, then OS/2 ones
constexpr std::uint32_t kV4HeaderSize = 108;   // + colour space
constexpr std::uint32_t kV5HeaderSize = 124;   // + colour profile

constexpr std::uint32_t kCompressionNone = 0;
constexpr std::uint32_t kCompressionRle8 = 1;
constexpr std::uint32_t kCompressionRle4 = 2;
constexpr std::uint32_t kCompressionBitfields = 3;      // three masks (OS/2 2.x: Huffman, refused)
constexpr std::uint32_t kCompressionAlphaBitfields = 6; // four masks

constexpr std::uint64_t kMaxMaskBytes = 16;
// Everything the header reader may look at lies within this many first bytes:
// file header, the largest information header, masks, a 256-entry table.
constexpr std::size_t kHeaderWindow =
    kFileHeaderSize + kV5HeaderSize + kMaxMaskBytes + 4 * PixelFormat::kMaxPaletteSize;

using Header = HeaderBytes<kHeaderWindow>;

bool IsKnownHeaderSize(std::uint32_t size)
{
    switch (size) {
    case kCoreHeaderSize:
    case kInfoHeaderSize:
    case kV2HeaderSize:
    case kV3HeaderSize:
    case kOs2v2HeaderSize:
    case kV4HeaderSize:
    case kV5HeaderSize:
        return true;
    default:
        return false;
    }
}

// What the information header says, before the masks and the table.
struct InfoHeader {
    std::uint32_t size = 0;
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: top-down
    std::uint32_t planes = 0;
    std::uint32_t bitCount = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint32_t colourCount = 0; // 0: as many as the bit count allows
};

InfoHeader ReadInfoHeader(const Header& bytes, std::uint64_t fileSize)
{
    constexpr std::uint64_t at = kFileHeaderSize;
    InfoHeader info;
    info.size = bytes.U32(at);
    if (!IsKnownHeaderSize(info.size) || at + info.size > fileSize)
        Damaged();
    if (info.size == kCoreHeaderSize) {
        info.width = bytes.U16(at + 4);
        info.height = bytes.U16(at + 6);
        info.planes = bytes.U16(at + 8);
        info.bitCount = bytes.U16(at + 10);
    } else {
        info.width = bytes.I32(at + 4);
        info.height = bytes.I32(at + 8);
        info.planes = bytes.U16(at + 12);
        info.bitCount = bytes.U16(at + 14);
        info.compression = bytes.U32(at + 16);
        info.colourCount = bytes.U32(at + 32);
    }
    return info;
}

// Which bit count goes with which compression; decides the encoding.
Encoding CheckDepthAndCompression(const InfoHeader& info)
{
    const std::uint32_t bits = info.bitCount;
    if (info.size == kCoreHeaderSize) {
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
            Damaged();
        return Encoding::Plain;
    }
    switch (info.compression) {
    case kCompressionNone:
        if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
            Damaged();
        return Encoding::Plain;
    case kCompressionRle8:
        if (bits != 8)
            Damaged();
        return Encoding::Rle8;
    case kCompressionRle4:
        if (bits != 4)
            Damaged();
        return Encoding::Rle4;
    case kCompressionBitfields:
    case kCompressionAlphaBitfields:
        if ((bits != 16 && bits != 32) || info.size == kOs2v2HeaderSize)
            Damaged();
        return Encoding::Plain;
    default: // JPEG, PNG, OS/2 Huffman and RLE24, and anything else
        Damaged();
    }
}

bool HasMasks(const InfoHeader& info)
{
    return info.size != kCoreHeaderSize
        && (info.compression == kCompressionBitfields
            || info.compression == kCompressionAlphaBitfields);
}

// Masks after a 40-byte header take room before the colour table; larger
// headers hold them inside.
std::uint64_t MaskBytesAfterHeader(const InfoHeader& info)
{
    if (!HasMasks(info) || info.size != kInfoHeaderSize)
        return 0;
    return info.compression == kCompressionAlphaBitfields ? 16 : 12;
}

ChannelMasks ReadMasks(const Header& bytes, const InfoHeader& info)
{
    if (!HasMasks(info)) {
        // Without masks: 5-5-5 in 16 bits, 8-8-8 in 24 and 32 bits.
        if (info.bitCount == 16)
            return {0x7C00, 0x03E0, 0x001F};
        return {0xFF0000, 0x00FF00, 0x0000FF};
    }
    // In a 40-byte header the masks follow it; in the larger ones they sit at
    // the same place inside it.
    constexpr std::uint64_t at = kFileHeaderSize + kInfoHeaderSize;
    const ChannelMasks masks{bytes.U32(at), bytes.U32(at + 4), bytes.U32(at + 8)};
    const std::uint64_t all = std::uint64_t{masks.red} | masks.green | masks.blue;
    const bool overlap = (masks.red & masks.green) | (masks.red & masks.blue)
        | (masks.green & masks.blue);
    const bool tooWide = (all >> info.bitCount) != 0;
    if (masks.red == 0 || masks.green == 0 || masks.blue == 0 || overlap || tooWide)
        Damaged();
    return masks;
}

// The colour table: as many entries as the header declares (all the bit count
// allows when it declares none), but only those that lie before the pixel data,
// and never more than the bit count can address. A short table is normal; an
// index past it holds no colour.
PixelFormat ReadColourTable(const Header& bytes, const InfoHeader& info,
                            std::uint64_t tableStart, std::uint64_t dataOffset,
                            std::uint64_t fileSize)
{
    const bool core = info.size == kCoreHeaderSize;
    const std::uint64_t entrySize = core ? 3 : 4;
    const std::uint64_t addressable = std::uint64_t{1} << info.bitCount;
    std::uint64_t declared = addressable;
    if (!core && info.colourCount != 0) {
        // colourCount < 2^32, so the product stays far below 2^64.
        if (tableStart + info.colourCount * entrySize > fileSize)
            Damaged(); // a table larger than the file
        declared = info.colourCount;
    }
    const std::uint64_t room = (dataOffset - tableStart) / entrySize; // dataOffset >= tableStart
    const std::uint64_t entries = std::min({declared, addressable, room});

    std::array<std::uint32_t, PixelFormat::kMaxPaletteSize> palette{};
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t at = tableStart + i * entrySize; // blue, green, red
        palette[i] = bytes.U8(at + 2) << 16 | bytes.U8(at + 1) << 8 | bytes.U8(at);
    }
    return PixelFormat::Indexed(static_cast<int>(info.bitCount), palette.data(),
                                static_cast<int>(entries));
}

} // namespace

void Damaged()
{
    throw Error(messages::kBitmapNotValid);
}

BmpLayout ReadBmpLayout(const ByteSource& source)
{
    const std::uint64_t fileSize = source.Size();
    if (fileSize < kFileHeaderSize)
        throw Error(messages::kStreamReadError);
    const Header bytes(source, messages::kBitmapNotValid);

    // 1. The file header: "BM", then (after the file size and two reserved
    //    words, which writers get wrong too often to be checked) the data offset.
    if (bytes.U8(0) != 'B' || bytes.U8(1) != 'M')
        Damaged();
    const std::uint64_t dataOffset = bytes.U32(10);

    // 2. The information header.
    const InfoHeader info = ReadInfoHeader(bytes, fileSize);
    if (info.planes != 1)
        Damaged();
    // A width of 0, like a height of 0, is a picture without pixels: it loads,
    // and its figures fail later.
    if (info.width < 0 || info.height == INT32_MIN)
        Damaged();
    BmpLayout layout;
    layout.encoding = CheckDepthAndCompression(info);
    layout.topDown = info.height < 0;
    if (layout.topDown && layout.encoding != Encoding::Plain)
        Damaged(); // run-length coded bitmaps are always stored bottom row first

    // 3. Masks, the colour table and the data offset, which must leave the
    //    headers and the masks alone and lie inside the file.
    const std::uint64_t tableStart = kFileHeaderSize + info.size + MaskBytesAfterHeader(info);
    if (tableStart > fileSize || dataOffset < tableStart || dataOffset > fileSize)
        Damaged();
    if (info.bitCount <= 8)
        layout.format = ReadColourTable(bytes, info, tableStart, dataOffset, fileSize);
    else
        layout.format = PixelFormat::Direct(static_cast<int>(info.bitCount),
                                            ReadMasks(bytes, info));

    // 4. The size: sound so far, but is it too big for a 32-bit pixel count?
    const std::int64_t width = info.width;
    const std::int64_t height = info.height < 0 ? -info.height : info.height;
    if (width * height > INT32_MAX) // both < 2^31: no overflow
        throw Error(messages::BitmapTooBig(width, height));
    layout.width = static_cast<std::int32_t>(width);
    layout.height = static_cast<std::int32_t>(height);

    // 5. The pixel data. Plain rows must all be in the file. Their stride is
    //    below 2^34 and width * height < 2^31, so stride * height < 2^35.
    layout.dataOffset = dataOffset;
    layout.rowStride = (static_cast<std::uint64_t>(width) * info.bitCount + 31) / 32 * 4;
    if (layout.encoding == Encoding::Plain) {
        layout.dataEnd = dataOffset + layout.rowStride * static_cast<std::uint64_t>(height);
        if (layout.dataEnd > fileSize)
            Damaged(); // truncated pixel data
    } else {
        // Runs can only be checked by decoding them, which the passes do; a
        // coded picture with rows needs at least one two-byte code.
        layout.dataEnd = fileSize;
        if (width > 0 && height > 0 && fileSize - dataOffset < 2)
            Damaged();
    }
    return layout;
}

} // namespace tavo::bmp
