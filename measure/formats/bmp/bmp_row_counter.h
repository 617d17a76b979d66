#pragma once

#include <array>
#include <cstdint>

#include "measure/formats/bmp/bmp_format.h"

namespace tavo::bmp {

// Counts the black pixels of stored pixel bytes many at a time: 1-bit rows
// by population count with the colour table's sense, 4- and 8-bit rows through
// a table of the 256 byte values (8-bit rows with few black entries by byte
// compares, 16 at a time), 16-, 24- and 32-bit rows by whole-word compares.
// The tables are derived from a PixelFormat, which alone decides what is black.
class RowCounter {
public:
    explicit RowCounter(const PixelFormat& format);

    // The black pixels among `pixels` pixels stored from `bytes` on. The
    // bytes start on a whole pixel at a byte boundary (a row, or a piece of one
    // cut on whole bytes of whole pixels); exactly ceil(pixels * bits / 8) bytes
    // are read, so padding and the unused low bits of a last byte never count.
    std::uint64_t Count(const std::uint8_t* bytes, std::uint64_t pixels) const;

    // Black pixels in one stored byte: for 8 bits 0 or 1, for 4 bits 0 to 2
    // (high nibble first), as the run-length passes need them.
    unsigned BlackInByte(std::uint8_t byte) const { return byteTable_[byte]; }
    bool NibbleIsBlack(unsigned nibble) const { return nibbleBlack_[nibble & 15] != 0; }

private:
    enum class Method : std::uint8_t {
        NoneBlack,
        AllBlack,
        SetBits,    // 1 bit, only index 1 is black
        ClearBits,  // 1 bit, only index 0 is black
        NibbleTable,
        FewBytes,   // 8 bits, 1 to 4 black indices
        ByteTable,  // 8 bits, more black indices
        Words16,
        Triples24,
        Words32,
    };
    static constexpr int kMaxFew = 4;

    Method method_ = Method::NoneBlack;
    int fewCount_ = 0;
    std::array<std::uint8_t, kMaxFew> few_{};
    std::array<std::uint8_t, 256> byteTable_{};
    std::array<std::uint8_t, 16> nibbleBlack_{};
    std::uint32_t colourBits_ = 0;
};

} // namespace tavo::bmp
