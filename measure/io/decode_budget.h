#pragma once

#include <cstdint>

// How much decoding a file's bytes pay for. A compressed picture may claim far
// more than its bytes hold as a scan holds them (a few bytes of codes for 2^31
// rows, an RGBA16 picture of deflated zeros, one strip under a thousand
// pages), and decoding it would take minutes though the file is small.
//
// Work is reckoned in bytes of decoded rows as stored, each row counting
// kRowWork bytes more for handing it on. A document may take kFreeWork of it
// whatever its length, and kWorkPerByte more for every byte of the file: a
// scan's codes yield far less (a 600-dpi G4 fax page of handwriting, some 20
// bytes of rows a byte; a grey or colour scan, a few), while deflate at its
// utmost yields 1,032 and a blank fax page some 5,500, which the free work
// pays for (some 240 blank 600-dpi pages). A TIFF document's pages share its
// work: each page its part of the free work and kWorkPerByte for each byte of
// its own strips. The readers weigh a picture's rows against its bytes before they
// decode any, and refuse it as too big to measure when they need more.
namespace tavo {

inline constexpr std::uint64_t kRowWork = 64;
inline constexpr std::uint64_t kFreeWork = std::uint64_t{1} << 30;
inline constexpr std::uint64_t kWorkPerByte = 512;

// The work one of a document's `parts` parts (its pages; 1 for a PNG) may
// take, whose own bytes are ownBytes.
inline std::uint64_t AllowedWork(std::uint64_t ownBytes, std::uint64_t parts)
{
    const std::uint64_t perByte =
        ownBytes > (UINT64_MAX / 4) / kWorkPerByte ? UINT64_MAX / 4 : ownBytes * kWorkPerByte;
    return kFreeWork / (parts == 0 ? 1 : parts) + perByte;
}

// The work of `rows` rows of rowBytes bytes each (at most UINT64_MAX).
inline std::uint64_t RowsWork(std::uint64_t rows, std::uint64_t rowBytes)
{
    const unsigned __int128 work =
        static_cast<unsigned __int128>(rows) * (static_cast<unsigned __int128>(rowBytes) + kRowWork);
    return work > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(work);
}

// The work of one pass, spent before the rows it pays for are decoded: the
// readers' check that the rows they decode are those they weighed. Throws
// Error "Bitmap image is too big to measure (...)" when it runs out.
class DecodeBudget {
public:
    explicit DecodeBudget(std::uint64_t allowed) : left_(allowed) {}

    void Spend(std::uint64_t rows, std::uint64_t rowBytes)
    {
        const std::uint64_t work = RowsWork(rows, rowBytes);
        if (work > left_)
            RunOut();
        left_ -= work;
    }

    // Throws the budget's Error.
    [[noreturn]] static void RunOut();

private:
    std::uint64_t left_;
};

} // namespace tavo
