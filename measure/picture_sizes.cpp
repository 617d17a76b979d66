#include "picture_sizes.h"

#include <array>
#include <climits>
#include <cstdlib>

#include "error.h"
#include "sheet_file.h"
#include "sheet_messages.h"

namespace tavo {

namespace {

// The first n bytes of a file, or "Stream read error" when it is shorter.
template <std::size_t N>
class Head {
public:
    explicit Head(const SheetFile& file)
    {
        if (file.Size() < N)
            throw Error(messages::kStreamReadError);
        file.ReadExactlyAt(0, bytes_.data(), N);
    }

    std::uint32_t U8(std::size_t at) const { return bytes_.at(at); }
    std::uint32_t U16(std::size_t at) const { return U8(at) | U8(at + 1) << 8; }
    std::int32_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | U16(at + 2) << 16; }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }

private:
    std::array<std::uint8_t, N> bytes_{};
};

// |extent| * numerator / denominator, rounded to nearest, as a size in pixels.
// |extent| < 2^32 and numerator < 2^31, so the product stays below 2^63 and
// adding half the denominator (< 2^38) stays below 2^64.
std::int32_t Scale(std::int64_t extent, std::int64_t numerator, std::int64_t denominator,
                   const char* damage)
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

PictureSize ReadIconSize(const SheetFile& file)
{
    // Directory: reserved 0, type 1 (icon), image count; then 16-byte entries.
    constexpr std::size_t kDirectory = 6;
    constexpr std::size_t kEntry = 16;
    const Head<kDirectory + kEntry> head(file);
    if (head.U16(0) != 0 || head.U16(2) != 1 || head.U16(4) == 0)
        throw Error(messages::kIconNotValid);
    const std::uint64_t imageBytes = head.U32(kDirectory + 8);
    const std::uint64_t imageOffset = head.U32(kDirectory + 12);
    const std::uint64_t directoryEnd = kDirectory + kEntry * std::uint64_t{head.U16(4)};
    if (imageBytes == 0 || imageOffset < directoryEnd || imageOffset + imageBytes > file.Size())
        throw Error(messages::kIconNotValid);
    const std::uint32_t width = head.U8(kDirectory);
    const std::uint32_t height = head.U8(kDirectory + 1);
    return {static_cast<std::int32_t>(width == 0 ? 256 : width),
            static_cast<std::int32_t>(height == 0 ? 256 : height)};
}

PictureSize ReadMetafileSize(const SheetFile& file)
{
    // Placeable header (22 bytes): key, handle, frame left/top/right/bottom
    // (16-bit), units per inch, reserved, checksum; then the metafile header,
    // which says it is one (type 1 or 2) of 9 words.
    constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
    constexpr std::size_t kPlaceable = 22;
    constexpr std::size_t kMetaHeader = 18;
    const Head<kPlaceable + kMetaHeader> head(file);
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

PictureSize ReadEnhancedMetafileSize(const SheetFile& file)
{
    // Header record: type 1, size, bounds, frame (0.01 mm) at 24, " EMF" at 40,
    // ..., reference device size in pixels at 72 and in millimetres at 80.
    constexpr std::uint32_t kSignature = 0x464D4520; // " EMF"
    constexpr std::size_t kHeader = 88;
    const Head<kHeader> head(file);
    const std::uint64_t recordSize = head.U32(4);
    if (head.U32(0) != 1 || head.U32(40) != kSignature || recordSize < kHeader
        || recordSize > file.Size())
        throw Error(messages::kMetafileNotValid);
    const std::int64_t frameWidth = std::int64_t{head.I32(32)} - head.I32(24);
    const std::int64_t frameHeight = std::int64_t{head.I32(36)} - head.I32(28);
    return {Scale(frameWidth, head.I32(72), std::int64_t{head.I32(80)} * 100, messages::kMetafileNotValid),
            Scale(frameHeight, head.I32(76), std::int64_t{head.I32(84)} * 100, messages::kMetafileNotValid)};
}

} // namespace tavo
