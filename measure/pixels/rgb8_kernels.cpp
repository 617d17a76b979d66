/*
 * Turns rows of 8-bit pixels into luma bytes, or counts the pixels whose luma is at most n.
 * RgbLumas and CountRgbAtMost let the AVX2 functions take the leading whole steps when
 * WideVectorsOn() allows, then move past the pixels done and finish with the SSE2 or table code
 * here. Both routes compute the same integer sum, so a result doesn't depend on which one ran.
 * RgbaLumas weighs alpha over white and sends opaque stretches through RgbLumas.
 */
#include "measure/pixels/rgb8_kernels.h"

#include <algorithm>
#include <array>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

#include "measure/pixels/luma.h"
#include "measure/pixels/rgb8_avx2.h"
#include "measure/pixels/wide_vectors.h"

namespace tavo::pixels {

namespace {

// The luma's three products, looked up: weight * v for each channel, with the
// rounding's 32768 in green's table. The sum is the rule's to the bit, and
// three loads are cheaper than three multiplications.
struct Products {
    std::array<std::uint32_t, 256> red, green, blue;
};

constexpr Products MakeProducts()
{
    Products p{};
    for (std::uint32_t v = 0; v < 256; ++v) {
        p.red[v] = kRedWeight * v;
        // The rounding half sits in one table only, so each sum gets it once. Blue 5 alone gives
        // 37355, and with 32768 that is 70123, luma 1 instead of 0.
        p.green[v] = kGreenWeight * v + 32768;
        p.blue[v] = kBlueWeight * v;
    }
    return p;
}

constexpr Products kProducts = MakeProducts();

inline std::uint8_t Luma(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // The weights total 65536, so white sums to 255 * 65536 + 32768 and still shifts down to 255:
    // the cast loses nothing.
    return static_cast<std::uint8_t>(
        (kProducts.red[red] + kProducts.green[green] + kProducts.blue[blue]) >> 16);
}

template <int PixelBytes, bool RedFirst>
void LumasOneByOne(const std::uint8_t* pixels, std::uint32_t count, std::uint8_t* out)
{
    // Green is the middle byte in both orders, so only red and blue trade places.
    constexpr int kRed = RedFirst ? 0 : 2;
    constexpr int kBlue = RedFirst ? 2 : 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* at = pixels + std::uint64_t{i} * PixelBytes;
        out[i] = Luma(at[kRed], at[1], at[kBlue]);
    }
}

template <int PixelBytes, bool RedFirst>
std::uint64_t CountOneByOne(const std::uint8_t* pixels, std::uint32_t count, std::uint8_t n)
{
    constexpr int kRed = RedFirst ? 0 : 2;
    constexpr int kBlue = RedFirst ? 2 : 0;
    std::uint64_t total = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* at = pixels + std::uint64_t{i} * PixelBytes;
        total += Luma(at[kRed], at[1], at[kBlue]) <= n;
    }
    return total;
}

// Blocks of 16 pixels told apart by their least and greatest bytes (see the
// header); the blocks between, and the last pixels, one pixel at a time.
template <int PixelBytes, bool RedFirst>
std::uint64_t CountBlocks(const std::uint8_t* pixels, std::uint32_t count, std::uint8_t n)
{
    const __m128i limit = _mm_set1_epi8(static_cast<char>(n));
    // The fourth byte of a 4-byte pixel has no part in its luma. It is forced to 255 for the least
    // and to 0 for the greatest, so that it can't sway either test.
    const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto load = [](const std::uint8_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    };
    std::uint64_t total = 0;
    std::uint32_t i = 0;
    // i never passes count, so the unsigned difference can't wrap.
    for (; count - i >= 16; i += 16) {
        const std::uint8_t* at = pixels + std::uint64_t{i} * PixelBytes;
        __m128i least = _mm_set1_epi8(-1), greatest = _mm_setzero_si128();
        for (int k = 0; k < PixelBytes; ++k) {
            const __m128i v = load(at + 16 * k);
            least = _mm_min_epu8(least, PixelBytes == 4 ? _mm_or_si128(v, fourth) : v);
            greatest = _mm_max_epu8(greatest, PixelBytes == 4 ? _mm_andnot_si128(fourth, v) : v);
        }
        // Luma is a weighted mean of the three channels, so it lies between their least and
        // greatest. With n = 100 and no channel below 101, no pixel can count.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(least, limit), least)) == 0)
            continue;
        // Likewise, channels all at most n keep each of the 16 lumas at most n.
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(greatest, limit), limit)) == 0xFFFF) {
            total += 16;
            continue;
        }
        total += CountOneByOne<PixelBytes, RedFirst>(at, 16, n);
    }
    return total + CountOneByOne<PixelBytes, RedFirst>(
                       pixels + std::uint64_t{i} * PixelBytes, count - i, n);
}

// Whether the 16 pixels of 4 bytes from `at` on all have alpha 255.
bool Opaque(const std::uint8_t* at)
{
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    __m128i all = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    for (int k = 1; k < 4; ++k)
        all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k)));
    // An alpha byte survives the ANDs as 255 only if it was 255 in all four vectors.
    return _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(all, alpha), alpha)) == 0xFFFF;
}

} // namespace

void RgbaLumas(const std::uint8_t* pixels, std::uint32_t count, bool redFirst,
               std::uint8_t* out)
{
    const int red = redFirst ? 0 : 2;
    const int blue = redFirst ? 2 : 0;
    std::uint32_t i = 0;
    while (i < count) {
        // Gathers neighbouring opaque blocks first, so that RgbLumas gets one long stretch instead
        // of 16 pixels a call.
        std::uint32_t opaqueEnd = i;
        while (count - opaqueEnd >= 16 && Opaque(pixels + 4 * std::uint64_t{opaqueEnd}))
            opaqueEnd += 16;
        if (opaqueEnd > i) {
            // Over white, an opaque pixel is its colour: the alpha byte is
            // then as good as not there.
            RgbLumas(pixels + 4 * std::uint64_t{i}, opaqueEnd - i, 4, redFirst, out + i);
            i = opaqueEnd;
            continue;
        }
        // Blends at most 16 pixels before looking for opaque blocks again. Of 40 pixels with only
        // pixel 20 translucent, 0-15 go to RgbLumas, 16-31 are blended, and so are 32-39, too few
        // for a block.
        for (const std::uint32_t end = std::min(count, i + 16); i < end; ++i) {
            const std::uint8_t* at = pixels + 4 * std::uint64_t{i};
            out[i] = LumaOfRgb(OverWhite8(at[red], at[3]), OverWhite8(at[1], at[3]),
                               OverWhite8(at[blue], at[3]));
        }
    }
}

// pixelBytes must be 3 or 4: anything but 3 is read as 4-byte pixels, while the step past the wide
// part uses the value itself. Of 37 pixels the wide code does 32 and the tables 5.
void RgbLumas(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes, bool redFirst,
              std::uint8_t* out)
{
    std::uint32_t done = 0;
    if (WideVectorsOn())
        done = RgbLumasWide(pixels, count, pixelBytes, redFirst, out);
    pixels += std::uint64_t{done} * static_cast<std::uint64_t>(pixelBytes);
    count -= done;
    out += done;
    if (pixelBytes == 3)
        redFirst ? LumasOneByOne<3, true>(pixels, count, out)
                 : LumasOneByOne<3, false>(pixels, count, out);
    else
        redFirst ? LumasOneByOne<4, true>(pixels, count, out)
                 : LumasOneByOne<4, false>(pixels, count, out);
}

std::uint64_t CountRgbAtMost(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes,
                             bool redFirst, std::uint8_t n)
{
    std::uint64_t total = 0;
    // Stays 0 without wide vectors, so the code below then covers the whole row. With them, 60
    // pixels split into 32 wide, one block of 16 and 12 singly.
    std::uint32_t done = 0;
    if (WideVectorsOn())
        total = CountRgbAtMostWide(pixels, count, pixelBytes, redFirst, n, done);
    pixels += std::uint64_t{done} * static_cast<std::uint64_t>(pixelBytes);
    count -= done;
    if (pixelBytes == 3)
        return total + (redFirst ? CountBlocks<3, true>(pixels, count, n)
                                 : CountBlocks<3, false>(pixels, count, n));
    return total + (redFirst ? CountBlocks<4, true>(pixels, count, n)
                             : CountBlocks<4, false>(pixels, count, n));
}

} // namespace tavo::pixels
