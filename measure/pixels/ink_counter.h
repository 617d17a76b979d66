#pragma once

#include <array>
#include <cstdint>

#include "measure/pixels/luma_form.h"

namespace tavo::pixels {

// Counts the pixels of luma at most n (the ink under a fixed threshold) in
// rows of one form, without a histogram: one sample of up to 8 bits by byte
// compares or a table of the 256 byte values, 16-bit grey by value compares,
// 8-bit colour by blocks (rgb8_kernels.h), the other forms pixel by pixel.
class InkCounter {
public:
    InkCounter(const LumaForm& form, std::uint8_t n);

    // The ink among the row's first `width` pixels.
    std::uint64_t Count(const std::uint8_t* row, std::uint32_t width) const;

private:
    enum class Method : std::uint8_t {
        None,      // no value is ink
        All,       // every value is
        SetBits,   // 1 bit: only 1 is ink
        ClearBits, // 1 bit: only 0 is ink
        ByteRange, // 8 bits: the ink values are lowest_ .. highest_
        ByteTable, // inkInByte_ of each stored byte
        Grey16Range,
        Rgb8,
        EachPixel,
    };

    LumaForm form_;
    std::uint8_t n_;
    Method method_ = Method::EachPixel;
    std::uint32_t lowest_ = 0; // ByteRange and Grey16Range: the ink values
    std::uint32_t highest_ = 0;
    std::array<std::uint8_t, 256> inkInByte_{};
};

} // namespace tavo::pixels
