/*
 * Re-reads one image directory from the raw bytes, taking only byte order and form from libtiff.
 * The count field comes first, then a check that entries and next pointer fit in the file, then a
 * scan for the photometric tag. Each bound is checked before the read that relies on it.
 */
#include "measure/formats/tiff/tiff_directory.h"

#include <string>
#include <vector>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/io/byte_source.h"

namespace tavo::tiff {

namespace {

// libtiff reads no directory of more entries than this.
constexpr std::uint64_t kMostEntries = 4096;

[[noreturn]] void CutShort()
{
    throw Error(messages::kBitmapNotValid, "image directory cut short");
}

std::uint64_t Number(const std::uint8_t* at, int size, bool bigEndian)
{
    std::uint64_t value = 0;
    // Builds the value from its lowest byte up: the bytes 01 02 give 0x0201 in little-endian order
    // and 0x0102 in big-endian.
    for (int i = 0; i < size; ++i)
        value |= std::uint64_t{at[bigEndian ? size - 1 - i : i]} << (8 * i);
    return value;
}

} // namespace

StoredDirectory ReadStoredDirectory(const ByteSource& file, TIFF* tiff, std::uint64_t offset)
{
    const bool big = TIFFIsBigTIFF(tiff) != 0;
    const bool bigEndian = TIFFIsBigEndian(tiff) != 0;
    const int countSize = big ? 8 : 2;
    const std::uint64_t entrySize = big ? 20 : 12;
    const std::uint64_t nextSize = big ? 8 : 4;
    const std::uint64_t size = file.Size();
    // Comparing offset first keeps the subtraction from wrapping below zero.
    if (offset > size || size - offset < static_cast<std::uint64_t>(countSize))
        CutShort();
    std::uint8_t countBytes[8];
    file.ReadExactlyAt(offset, countBytes, static_cast<std::size_t>(countSize));
    const std::uint64_t entries = Number(countBytes, countSize, bigEndian);
    const std::uint64_t room = size - offset - static_cast<std::uint64_t>(countSize);
    // Dividing avoids overflow from a huge BigTIFF count. With a classic room of 98 bytes, 8
    // entries fit (96) but leave 2 for the 4-byte pointer, so it is cut short; 7 leave 14 and
    // pass.
    if (entries > room / entrySize || room - entries * entrySize < nextSize)
        CutShort();

    StoredDirectory stored;
    if (entries > kMostEntries)
        return stored; // libtiff has refused it already
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(entries * entrySize));
    file.ReadExactlyAt(offset + static_cast<std::uint64_t>(countSize), bytes.data(), bytes.size());
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint8_t* entry = bytes.data() + i * entrySize;
        const std::uint64_t tag = Number(entry, 2, bigEndian);
        const std::uint64_t type = Number(entry + 2, 2, bigEndian);
        const std::uint64_t count = Number(entry + 4, big ? 8 : 4, bigEndian);
        const std::uint8_t* value = entry + (big ? 12 : 8);
        if (tag != TIFFTAG_PHOTOMETRIC || count != 1)
            continue;
        // A SHORT fills the first two bytes of the value field in either byte order. Other types
        // leave photometric empty, and a repeated tag overwrites the earlier value.
        if (type == TIFF_SHORT)
            stored.photometric = static_cast<std::uint32_t>(Number(value, 2, bigEndian));
        else if (type == TIFF_LONG)
            stored.photometric = static_cast<std::uint32_t>(Number(value, 4, bigEndian));
    }
    return stored;
}

} // namespace tavo::tiff
