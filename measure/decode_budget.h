#pragma once

#include <cstdint>

// How much decoding a file's bytes pay for. A compressed picture may claim far
// more pixels than its bytes could hold as a scan holds them (a few bytes of
// codes for 2^31 rows, one strip decoded under a thousand pages), and its
// decoding then costs minutes though the file is small. Work is reckoned in
// bytes of decoded rows, each row counting kRowWork bytes more for what it
// costs to hand on; a document may take kFreeWork of it whatever its length,
// and kWorkPerByte more for each byte of the file. Past that the page fails
// as too big to measure. A TIFF document's pages share its work: each page
// its part of the free work and kWorkPerByte for each byte of its own strips.
namespace tavo {

inline constexpr std::uint64_t kRowWork = 256;
inline constexpr std::uint64_t kFreeWork = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kWorkPerByte = 64;

// The work one of a document's `parts` parts (its pages; 1 for a PNG) may
// take, whose own bytes are ownBytes.
inline std::uint64_t AllowedWork(std::uint64_t ownBytes, std::uint64_t parts)
{
    const std::uint64_t perByte = ownBytes > UINT64_MAX / 2 / kWorkPerByte
        ? UINT64_MAX / 2
        : ownBytes * kWorkPerByte;
    return kFreeWork / (parts == 0 ? 1 : parts) + perByte;
}

// The work of one pass, spent before the rows it pays for are decoded. Throws
// Error "Bitmap image is too big to measure (...)" when it runs out.
class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t allowed) : left_(allowed) {}

    // rows rows of rowBytes bytes each (per decoded plane).
    void Spend(std::uint64_t rows, std::uint64_t rowBytes)
    {
        const std::uint64_t work = rows * (rowBytes + kRowWork); // < 2^32 * 2^33
        if (work > left_)
            RunOut();
        left_ -= work;
    }

private:
    [[noreturn]] static void RunOut();

    std::uint64_t left_;
};

} // namespace tavo
