/*
 * Interleaves one row of separately stored colour planes into pixel order, by byte copies for
 * whole-byte samples and by shifts for smaller ones.
 */
#include "measure/formats/tiff/tiff_planes.h"

#include <cstring>

namespace tavo::tiff {

void JoinPlanes(const std::vector<const std::uint8_t*>& planes, int bits, std::uint32_t width,
                std::uint8_t* out)
{
    const std::size_t count = planes.size();
    if (bits % 8 == 0) {
        const auto sampleBytes = static_cast<std::size_t>(bits / 8);
        for (std::size_t p = 0; p < count; ++p) {
            const std::uint8_t* from = planes[p];
            // Each plane fills its own slot in every pixel: with three 16-bit planes, plane 1
            // writes at bytes 2, 8, 14.
            std::uint8_t* to = out + p * sampleBytes;
            for (std::uint32_t x = 0; x < width; ++x, from += sampleBytes, to += count * sampleBytes)
                std::memcpy(to, from, sampleBytes);
        }
        return;
    }
    // Samples of 1, 2 or 4 bits: taken apart and put together bit by bit.
    const std::uint64_t samples = std::uint64_t{width} * count;
    // Samples are ORed in below, so the row must start at 0; rounding up also clears the padding
    // bits.
    std::memset(out, 0, static_cast<std::size_t>((samples * static_cast<std::uint64_t>(bits) + 7) / 8));
    const auto mask = static_cast<std::uint32_t>((1u << bits) - 1);
    for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint64_t inBit = std::uint64_t{x} * static_cast<std::uint64_t>(bits);
        // These widths divide 8, so no sample straddles two bytes: at 4 bits, x = 1 gives shift 0,
        // the low half.
        const unsigned inShift = 8 - static_cast<unsigned>(bits) - static_cast<unsigned>(inBit % 8);
        for (std::size_t p = 0; p < count; ++p) {
            const std::uint32_t sample = (planes[p][inBit / 8] >> inShift) & mask;
            // With three 2-bit planes, x = 1 and p = 1 give bit 8: byte 1, shift 6.
            const std::uint64_t outBit = (std::uint64_t{x} * count + p) * static_cast<std::uint64_t>(bits);
            const unsigned outShift =
                8 - static_cast<unsigned>(bits) - static_cast<unsigned>(outBit % 8);
            out[outBit / 8] = static_cast<std::uint8_t>(out[outBit / 8] | sample << outShift);
        }
    }
}

} // namespace tavo::tiff
