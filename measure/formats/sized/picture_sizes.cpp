#include "measure/formats/sized/picture_sizes.h"

#include <climits>
#include <cstdlib>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/io/byte_source.h"
#include "measure/io/header_bytes.h"

namespace tavo {

namespace {

// The first N bytes of a source, or "Stream read error" when it is shorter.
template <std::size_t N>
HeaderBytes<N> Head(const ByteSource& source, ErrorKind damage)
{
    if (source.Size() < N)
        throw Error(messages::kStreamReadError);
    return HeaderBytes<N>(source, damage);
}

// |extent| * numerator / denominator, rounded to nearest, as a size in pixels.
// |extent| < 2^32 and numerator < 2^31, so the product stays below 2^63 and
// adding half the denominator (< 2^38) stays below 2^64.
std::int32_t Scale(std::int64_t extent, std::int64_t numerator, std::int64_t denominator,
                   ErrorKind damage)
{
    if (denominator <= 0 || numerator < 0)
        throw Error(damage);
    const std::uint64_t magnitude = static_cast<std::uint64_t>(std::llabs(extent));
    const std::uint64_t scaled = (magnitude * static_cast<std::uint64_t>(numerator)
                                  + static_cast<std::uint64_t>(denominator) / 2)
        / static_cast<std::uint64_t>(denominator);
    if (scaled > INT32_MAX)
        throw Error(damage);
    return static_cast<std::int32_t>(scaled);
}

} // namespace

PictureSize ReadIconSize(const ByteSource& source)
{
    // Directory: reserved 0, type 1 (icon), image count; then 16-byte entries.
    constexpr std::size_t kDirectory = 6;
    constexpr std::size_t kEntry = 16;
    const auto head = Head<kDirectory + kEntry>(source, messages::kIconNotValid);
    if (head.U16(0) != 0 || head.U16(2) != 1 || head.U16(4) == 0)
        throw Error(messages::kIconNotValid);
    const std::uint64_t imageBytes = head.U32(kDirectory + 8);
    const std::uint64_t imageOffset = head.U32(kDirectory + 12);
    const std::uint64_t directoryEnd = kDirectory + kEntry * std::uint64_t{head.U16(4)};
    if (imageBytes == 0 || imageOffset < directoryEnd || imageOffset + imageBytes > source.Size())
        throw Error(messages::kIconNotValid);
    const std::uint32_t width = head.U8(kDirectory);
    const std::uint32_t height = head.U8(kDirectory + 1);
    return {static_cast<std::int32_t>(width == 0 ? 256 : width),
            static_cast<std::int32_t>(height == 0 ? 256 : height)};
}

PictureSize ReadMetafileSize(const ByteSource& source)
{
    // Placeable header (22 bytes): key, handle, frame left/top/right/bottom
    // (16-bit), units per inch, reserved, checksum; then the metafile header,
    // which says it is one (type 1 or 2) of 9 words.
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    constexpr std::size_t kPlaceable = 22;
    constexpr std::size_t kMetaHeader = 18;
    const auto head = Head<kPlaceable + kMetaHeader>(source, messages::kMetafileNotValid);
    const std::uint32_t type = head.U16(kPlaceable);
    if (head.U32(0) != kPlaceableKey || (type != 1 && type != 2) || head.U16(kPlaceable + 2) != 9)
        throw Error(messages::kMetafileNotValid);
    constexpr std::int64_t kScreenPixelsPerInch = 96;
    const std::int64_t unitsPerInch = head.U16(14);
    return {Scale(head.I16(10) - std::int64_t{head.I16(6)}, kScreenPixelsPerInch, unitsPerInch,
                  messages::kMetafileNotValid),
            Scale(head.I16(12) - std::int64_t{head.I16(8)}, kScreenPixelsPerInch, unitsPerInch,
                  messages::kMetafileNotValid)};
}

PictureSize ReadEnhancedMetafileSize(const ByteSource& source)
{
    // Header record: type 1, size, bounds, frame (0.01 mm) at 24, " EMF" at 40,
    // ..., reference device size in pixels at 72 and in millimetres at 80.
    constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
    constexpr std::size_t kHeader = 88;
    const auto head = Head<kHeader>(source, messages::kMetafileNotValid);
    const std::uint64_t recordSize = head.U32(4);
    if (head.U32(0) != 1 || head.U32(40) != kSignature || recordSize < kHeader
        || recordSize > source.Size())
        throw Error(messages::kMetafileNotValid);
    const std::int64_t frameWidth = std::int64_t{head.I32(32)} - head.I32(24);
    const std::int64_t frameHeight = std::int64_t{head.I32(36)} - head.I32(28);
    return {Scale(frameWidth, head.I32(72), std::int64_t{head.I32(80)} * 100, messages::kMetafileNotValid),
            Scale(frameHeight, head.I32(76), std::int64_t{head.I32(84)} * 100, messages::kMetafileNotValid)};
}

} // namespace tavo
