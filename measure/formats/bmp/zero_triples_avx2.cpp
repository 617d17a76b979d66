/*
 * Counts the 24-bit pixels that are zero in all three bytes, 32 pixels at a time. A step first
 * asks whether its 96 bytes hold any zero, and only then turns them into bit masks in which whole
 * zero pixels are found. The target attributes let these functions alone use AVX2 and popcnt, so
 * the entry point must ask WideVectorsOn before it calls them.
 */
#include "measure/formats/bmp/zero_triples_avx2.h"

#include <immintrin.h>

#include "measure/pixels/wide_vectors.h"

namespace tavo::bmp {

namespace {

// Of 16 pixels' zero-byte bits (three a pixel), the pixels with all three set.
__attribute__((target("popcnt"))) unsigned AllZero(std::uint64_t zeros)
{
    return static_cast<unsigned>(__builtin_popcountll(ZeroTripleBits(zeros)));
}

__attribute__((target("avx2,popcnt"))) std::uint64_t CountSteps(const std::uint8_t* bytes,
                                                               std::uint64_t steps)
{
    std::uint64_t total = 0;
    const __m256i zero = _mm256_setzero_si256();
    for (std::uint64_t step = 0; step < steps; ++step) {
        const std::uint8_t* at = bytes + 96 * step;
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 64));
        // A byte here is zero if a, b or c has a zero at that place, so one test covers all 96
        // bytes.
        const __m256i least = _mm256_min_epu8(_mm256_min_epu8(a, b), c);
        // Paper has no zero byte at all, so most steps end here.
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(least, zero)) == 0)
            continue;
        // Cast to 32 bits unsigned, or a set top bit would spread through the upper half when
        // widened below.
        const auto za = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, zero)));
        const auto zb = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, zero)));
        const auto zc = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(c, zero)));
        // 96 bits: the first 16 pixels in bytes 0-47, the last 16 in 48-95.
        const std::uint64_t first = za | std::uint64_t{zb & 0xFFFF} << 32;
        // The cut at byte 48 falls between pixels 15 and 16, so no triple is split and both halves
        // start at bit 0.
        const std::uint64_t last = (zb >> 16) | std::uint64_t{zc} << 16;
        total += AllZero(first) + AllZero(last);
    }
    return total;
}

} // namespace

std::uint64_t CountZeroTriplesWide(const std::uint8_t* bytes, std::uint64_t pixels,
                                   std::uint64_t& done)
{
    if (!pixels::WideVectorsOn()) {
        done = 0;
        return 0;
    }
    // 100 pixels make 3 steps: done is 96, and the last 4 are left to the caller.
    const std::uint64_t steps = pixels / 32;
    done = steps * 32;
    return CountSteps(bytes, steps);
}

} // namespace tavo::bmp
