#include "measure/pixels/rgb8_avx2.h"

#include <immintrin.h>

#include "measure/pixels/luma.h"

// The luma's sum 19595 R + 38470 G + 7471 B + 32768 in 32-bit lanes, eight
// pixels a vector. vpshufb puts each pixel's channels into 16-bit lanes as two
// pairs, (blue, green) and (red, green), and vpmaddwd weighs each pair and
// adds it: green's weight 38470 is past a signed 16-bit weight, so it is split
// as 16384 + 22086, a half in each pair. Every product and sum is an integer
// below 2^24, so the vector sum is the scalar sum exactly, and so is its top.
namespace tavo::pixels {

namespace {

constexpr std::uint32_t kGreenInBlue = 16384;
constexpr std::uint32_t kGreenInRed = kGreenWeight - kGreenInBlue; // 22086
static_assert(kGreenInRed < 32768);

struct Weighing {
    __m256i blueGreen; // vpshufb indices of the (blue, green) pairs
    __m256i redGreen;  // and of the (red, green) pairs
    __m256i blueGreenWeights;
    __m256i redGreenWeights;
    __m256i half;
};

// Eight pixels come in two 128-bit lanes of four: 4-byte pixels as they stand,
// 3-byte ones as 16 bytes from the first pixel and 16 from 8 bytes on, whose
// four pixels then start at the lane's byte 4. A table for each pixel size
// and channel order: the (blue, green) indices, then the (red, green) ones.
struct alignas(32) Shuffle {
    std::int8_t blueGreen[32];
    std::int8_t redGreen[32];
};

constexpr Shuffle MakeShuffle(int pixelBytes, bool redFirst)
{
    Shuffle shuffle{};
    const int red = redFirst ? 0 : 2;
    const int blue = redFirst ? 2 : 0;
    for (int lane = 0; lane < 2; ++lane) {
        const int base = pixelBytes == 3 ? 4 * lane : 0;
        for (int k = 0; k < 4; ++k) {
            const int at = base + pixelBytes * k;
            const int i = 16 * lane + 4 * k;
            shuffle.blueGreen[i] = static_cast<std::int8_t>(at + blue);
            shuffle.redGreen[i] = static_cast<std::int8_t>(at + red);
            shuffle.blueGreen[i + 2] = shuffle.redGreen[i + 2] = static_cast<std::int8_t>(at + 1);
            shuffle.blueGreen[i + 1] = shuffle.blueGreen[i + 3] = -128; // a zero high byte
            shuffle.redGreen[i + 1] = shuffle.redGreen[i + 3] = -128;
        }
    }
    return shuffle;
}

constexpr Shuffle kShuffles[2][2] = {
    {MakeShuffle(3, false), MakeShuffle(3, true)},
    {MakeShuffle(4, false), MakeShuffle(4, true)},
};

__attribute__((target("avx2"))) Weighing MakeWeighing(int pixelBytes, bool redFirst)
{
    const Shuffle& shuffle = kShuffles[pixelBytes == 4 ? 1 : 0][redFirst ? 1 : 0];
    return {_mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle.blueGreen)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(shuffle.redGreen)),
            _mm256_set1_epi32(static_cast<int>(kGreenInBlue << 16 | kBlueWeight)),
            _mm256_set1_epi32(static_cast<int>(kGreenInRed << 16 | kRedWeight)),
            _mm256_set1_epi32(32768)};
}

__attribute__((target("avx2"))) __m256i Load(const std::uint8_t* at)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Reads exactly the eight pixels' bytes.
template <int PixelBytes>
__attribute__((target("avx2"))) __m256i LoadEight(const std::uint8_t* at)
{
    if constexpr (PixelBytes == 4) {
        return Load(at);
    } else {
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 8));
        return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
    }
}

// The sums of eight pixels, the luma in bits 16-23 of each lane, in order.
template <int PixelBytes>
__attribute__((target("avx2"))) __m256i SumsOfEight(const Weighing& w, const std::uint8_t* at)
{
    const __m256i pixels = LoadEight<PixelBytes>(at);
    const __m256i bg = _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, w.blueGreen),
                                         w.blueGreenWeights);
    const __m256i rg = _mm256_madd_epi16(_mm256_shuffle_epi8(pixels, w.redGreen),
                                         w.redGreenWeights);
    return _mm256_add_epi32(_mm256_add_epi32(bg, rg), w.half);
}

template <int PixelBytes>
__attribute__((target("avx2"))) std::uint32_t Lumas(const std::uint8_t* pixels,
                                                    std::uint32_t count, bool redFirst,
                                                    std::uint8_t* out)
{
    const Weighing w = MakeWeighing(PixelBytes, redFirst);
    // After the two packs the four-pixel groups stand 0, 2, 1, 3 in the low
    // lane and 1, 3 in the high: gather them back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const std::uint32_t steps = count / 16;
    for (std::uint32_t step = 0; step < steps; ++step) {
        const std::uint8_t* at = pixels + std::uint64_t{step} * 16 * PixelBytes;
        const __m256i first = _mm256_srli_epi32(SumsOfEight<PixelBytes>(w, at), 16);
        const __m256i second =
            _mm256_srli_epi32(SumsOfEight<PixelBytes>(w, at + 8 * PixelBytes), 16);
        const __m256i words = _mm256_packus_epi32(first, second);
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_packus_epi16(words, words), order);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * std::uint64_t{step}),
                         _mm256_castsi256_si128(bytes));
    }
    return steps * 16;
}

template <int PixelBytes>
__attribute__((target("avx2"))) std::uint64_t CountAtMost(const std::uint8_t* pixels,
                                                          std::uint32_t count, bool redFirst,
                                                          std::uint8_t n)
{
    const Weighing w = MakeWeighing(PixelBytes, redFirst);
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(n));
    // luma <= n exactly when the sum is below (n + 1) << 16.
    const __m256i below = _mm256_set1_epi32(static_cast<int>((std::uint32_t{n} + 1) << 16));
    // The fourth byte of 4-byte pixels, kept out of the least and greatest.
    const __m256i fourth = _mm256_set1_epi32(static_cast<int>(PixelBytes == 4 ? 0xFF000000u : 0));
    std::uint64_t total = 0;
    __m256i lanes = _mm256_setzero_si256(); // at most 4 a step: no overflow below 2^29 steps
    const std::uint32_t steps = count / 32;
    for (std::uint32_t step = 0; step < steps; ++step) {
        const std::uint8_t* at = pixels + std::uint64_t{step} * 32 * PixelBytes;
        __m256i least, greatest;
        if constexpr (PixelBytes == 3) {
            const __m256i a = Load(at), b = Load(at + 32), c = Load(at + 64);
            least = _mm256_min_epu8(_mm256_min_epu8(a, b), c);
            greatest = _mm256_max_epu8(_mm256_max_epu8(a, b), c);
        } else {
            const __m256i a = Load(at), b = Load(at + 32), c = Load(at + 64), d = Load(at + 96);
            least = _mm256_min_epu8(
                _mm256_min_epu8(_mm256_or_si256(a, fourth), _mm256_or_si256(b, fourth)),
                _mm256_min_epu8(_mm256_or_si256(c, fourth), _mm256_or_si256(d, fourth)));
            greatest = _mm256_max_epu8(
                _mm256_max_epu8(_mm256_andnot_si256(fourth, a), _mm256_andnot_si256(fourth, b)),
                _mm256_max_epu8(_mm256_andnot_si256(fourth, c), _mm256_andnot_si256(fourth, d)));
        }
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(least, limit), least)) == 0)
            continue; // no byte at most n: no pixel either
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(greatest, limit), limit))
            == -1) {
            total += 32; // every byte at most n: every pixel too
            continue;
        }
        for (int group = 0; group < 4; ++group) {
            const __m256i sums = SumsOfEight<PixelBytes>(w, at + 8 * PixelBytes * group);
            lanes = _mm256_sub_epi32(lanes, _mm256_cmpgt_epi32(below, sums));
        }
    }
    alignas(32) std::uint32_t sums[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(sums), lanes);
    for (std::uint32_t lane : sums)
        total += lane;
    return total;
}

} // namespace

std::uint32_t RgbLumasWide(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes,
                           bool redFirst, std::uint8_t* out)
{
    return pixelBytes == 3 ? Lumas<3>(pixels, count, redFirst, out)
                           : Lumas<4>(pixels, count, redFirst, out);
}

std::uint64_t CountRgbAtMostWide(const std::uint8_t* pixels, std::uint32_t count, int pixelBytes,
                                 bool redFirst, std::uint8_t n, std::uint32_t& done)
{
    done = count / 32 * 32;
    return pixelBytes == 3 ? CountAtMost<3>(pixels, count, redFirst, n)
                           : CountAtMost<4>(pixels, count, redFirst, n);
}

} // namespace tavo::pixels
