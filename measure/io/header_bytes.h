#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "measure/errors/error.h"
#include "measure/io/byte_source.h"

namespace tavo {

// The first N bytes of a source (all of a shorter one), read once, and the
// little-endian fields in them. Every field is checked against the bytes read:
// one that reaches past them throws Error(damage), the reader's word for a
// header cut short.
template <std::size_t N>
class HeaderBytes {
public:
    HeaderBytes(const ByteSource& source, ErrorKind damage)
        : size_(static_cast<std::size_t>(std::min<std::uint64_t>(source.Size(), N))),
          damage_(damage)
    {
        source.ReadExactlyAt(0, bytes_.data(), size_);
    }

    std::uint32_t U8(std::uint64_t at) const { return Byte(at); }
    std::uint32_t U16(std::uint64_t at) const { return Byte(at) | Byte(at + 1) << 8; }
    std::int32_t I16(std::uint64_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::uint64_t at) const { return U16(at) | U16(at + 2) << 16; }
    std::int32_t I32(std::uint64_t at) const { return static_cast<std::int32_t>(U32(at)); }

private:
    std::uint32_t Byte(std::uint64_t at) const
    {
        if (at >= size_)
            throw Error(damage_);
        return bytes_[at];
    }

    std::array<std::uint8_t, N> bytes_{};
    const std::size_t size_;
    const ErrorKind damage_;
};

} // namespace tavo
