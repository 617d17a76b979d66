/*
 * Takes the orientation and pixel density from an EXIF block, where damage costs facts but raises
 * no error. ReadExifFacts checks the header, learns the byte order from the two bytes after it and
 * walks one directory of 12-byte entries. Offsets count from that byte order mark, not from the
 * block's start. Past the mark, values are read through TiffBytes, which gives nullopt beyond the
 * end, and whatever is not found leaves the defaults of ExifFacts standing.
 */
#include "measure/formats/jpeg/jpeg_exif.h"

#include <cstring>
#include <optional>

namespace tavo::jpeg {

namespace {

constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagXResolution = 0x011A;
constexpr std::uint16_t kTagYResolution = 0x011B;
constexpr std::uint16_t kTagResolutionUnit = 0x0128;

constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::uint16_t kTypeRational = 5;

// The TIFF structure inside the block, read in its own byte order; every read
// is checked against its end.
class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> bytes, bool bigEndian)
        : bytes_(bytes), bigEndian_(bigEndian)
    {
    }

    std::optional<std::uint32_t> Read(std::uint64_t offset, int size) const
    {
        // The offset is tested first so that the subtraction cannot wrap. Of 10 bytes, a read of 4
        // at offset 6 passes (10 - 6 = 4), one at 7 does not.
        if (offset > bytes_.size() || bytes_.size() - offset < static_cast<std::uint64_t>(size))
            return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < size; ++i) {
            // Takes the most significant byte first in either order: the bytes 01 00 give 256 when
            // big-endian and 1 when little-endian, where index 1 is read before index 0.
            const std::uint32_t byte = bytes_[offset + static_cast<std::uint64_t>(
                                                 bigEndian_ ? i : size - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }
    std::optional<std::uint32_t> U16(std::uint64_t offset) const { return Read(offset, 2); }
    std::optional<std::uint32_t> U32(std::uint64_t offset) const { return Read(offset, 4); }

private:
    std::span<const std::uint8_t> bytes_;
    bool bigEndian_;
};

// An entry's single SHORT or LONG value, held in the entry itself.
std::optional<std::uint32_t> WholeValue(const TiffBytes& tiff, std::uint64_t entry)
{
    const auto type = tiff.U16(entry + 2);
    const auto count = tiff.U32(entry + 4);
    if (!type || !count || *count < 1)
        return std::nullopt;
    // A SHORT sits in the first two bytes of the four-byte value field. Read as four bytes, a
    // big-endian 6 would come out as 6 << 16.
    if (*type == kTypeShort)
        return tiff.U16(entry + 8);
    if (*type == kTypeLong)
        return tiff.U32(entry + 8);
    return std::nullopt;
}

// An entry's RATIONAL, stored at the offset the entry gives; nothing for a
// zero denominator.
std::optional<double> RationalValue(const TiffBytes& tiff, std::uint64_t entry)
{
    const auto type = tiff.U16(entry + 2);
    const auto count = tiff.U32(entry + 4);
    const auto at = tiff.U32(entry + 8);
    if (!type || *type != kTypeRational || !count || *count < 1 || !at)
        return std::nullopt;
    const auto numerator = tiff.U32(*at);
    // Widened before the addition, since an offset close to 2^32 would wrap round to the start of
    // the block and pass the check.
    const auto denominator = tiff.U32(std::uint64_t{*at} + 4);
    if (!numerator || !denominator || *denominator == 0)
        return std::nullopt;
    return static_cast<double>(*numerator) / static_cast<double>(*denominator);
}

} // namespace

ExifFacts ReadExifFacts(std::span<const std::uint8_t> block)
{
    ExifFacts facts;
    if (block.size() < sizeof kExifHeader
        || std::memcmp(block.data(), kExifHeader, sizeof kExifHeader) != 0)
        return facts;
    const std::span<const std::uint8_t> bytes = block.subspan(sizeof kExifHeader);
    if (bytes.size() < 8)
        return facts;
    bool bigEndian = false;
    if (bytes[0] == 'M' && bytes[1] == 'M')
        bigEndian = true;
    else if (bytes[0] != 'I' || bytes[1] != 'I')
        return facts;
    const TiffBytes tiff(bytes, bigEndian);
    const auto magic = tiff.U16(2);
    const auto directory = tiff.U32(4);
    if (!magic || *magic != 42 || !directory)
        return facts;
    const auto entries = tiff.U16(*directory);
    if (!entries)
        return facts;

    // The first directory's entries that fit the block; a tag met twice is
    // taken as first given.
    std::optional<std::uint32_t> orientation;
    std::optional<double> x;
    std::optional<double> y;
    std::optional<std::uint32_t> unit;
    for (std::uint32_t i = 0; i < *entries; ++i) {
        // Entries follow the two-byte count: with the directory at 8, entry 0 starts at 10 and
        // entry 2 at 34.
        const std::uint64_t entry = std::uint64_t{*directory} + 2 + 12 * std::uint64_t{i};
        const auto tag = tiff.U16(entry);
        // The value field is the entry's last four bytes, so reading it shows that the whole entry
        // fits. Facts from earlier entries are kept.
        if (!tag || !tiff.U32(entry + 8))
            break; // the directory runs past the block
        switch (*tag) {
        case kTagOrientation:
            // Only a readable value fills the slot: after an entry of the wrong type, a later one
            // with the same tag is still tried.
            if (!orientation)
                orientation = WholeValue(tiff, entry);
            break;
        case kTagXResolution:
            if (!x)
                x = RationalValue(tiff, entry);
            break;
        case kTagYResolution:
            if (!y)
                y = RationalValue(tiff, entry);
            break;
        case kTagResolutionUnit:
            if (!unit)
                unit = WholeValue(tiff, entry);
            break;
        default:
            break;
        }
    }
    if (orientation && *orientation >= 1 && *orientation <= 8)
        facts.orientation = static_cast<int>(*orientation);
    if (x && y && *x > 0 && *y > 0) {
        // A missing unit counts as inches, but one that is present and unknown, such as 4, drops
        // the density altogether.
        const std::uint32_t named = unit.value_or(2);
        if (named == 1 || named == 2 || named == 3) {
            facts.density.x = *x;
            facts.density.y = *y;
            facts.density.unit = named == 2   ? PixelDensity::Unit::PerInch
                : named == 3                  ? PixelDensity::Unit::PerCentimetre
                                              : PixelDensity::Unit::None;
        }
    }
    return facts;
}

} // namespace tavo::jpeg
