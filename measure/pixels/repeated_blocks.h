#pragma once

#include <cstdint>

#include <emmintrin.h> // SSE2, part of every x86-64 processor

// Blank paper and the cores of strokes repeat one pixel for long stretches:
// such a stretch needs weighing once. These cut a row into the stretches to
// weigh pixel by pixel and the runs between them, blocks of 16 units (pixels,
// or bytes of packed pixels) that repeat the unit just before them.
namespace tavo::pixels {

namespace repeated_blocks {

// Whether the 16 units from `at` on (UnitBytes bytes each; unitBytes when
// UnitBytes is 0) equal the bytes one unit before them: then every one of
// them is the unit just before `at`.
template <int UnitBytes>
bool SameAsBefore(const std::uint8_t* at, int unitBytes)
{
    const int shift = UnitBytes != 0 ? UnitBytes : unitBytes;
    __m128i same = _mm_set1_epi8(-1);
    for (int i = 0; i < 16 * shift; i += 16) {
        const __m128i now = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i - shift));
        same = _mm_and_si128(same, _mm_cmpeq_epi8(now, before));
    }
    return _mm_movemask_epi8(same) == 0xFFFF;
}

// How many of the next `blocks` blocks of 16 units from `at` on repeat the
// block just before them, itself one unit repeated: a run goes on at the cost
// of one compare a vector, its block held in registers.
template <int UnitBytes>
std::uint32_t RepeatedBlocks(const std::uint8_t* at, std::uint32_t blocks)
{
    static_assert(UnitBytes >= 1 && UnitBytes <= 8);
    auto load = [](const std::uint8_t* from) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    };
    __m128i pattern[UnitBytes];
    for (int k = 0; k < UnitBytes; ++k)
        pattern[k] = load(at - 16 * UnitBytes + 16 * k);
    std::uint32_t n = 0;
    for (; n < blocks; ++n, at += 16 * UnitBytes) {
        __m128i same = _mm_cmpeq_epi8(load(at), pattern[0]);
        for (int k = 1; k < UnitBytes; ++k)
            same = _mm_and_si128(same, _mm_cmpeq_epi8(load(at + 16 * k), pattern[k]));
        if (_mm_movemask_epi8(same) != 0xFFFF)
            break;
    }
    return n;
}

} // namespace repeated_blocks

// Visits a row of `units` units of UnitBytes bytes (unitBytes; UnitBytes 0
// for a size known only at run time) in order: visit.Stretch(from, to) for
// units from .. to - 1 to weigh one by one, visit.Run(count) for `count`
// units that repeat the last unit of the stretch just visited. The first unit
// is always in a stretch.
template <int UnitBytes, class Visitor>
void VisitRepeats(const std::uint8_t* row, std::uint32_t units, int unitBytes, Visitor& visit)
{
    using namespace repeated_blocks;
    constexpr std::uint32_t kBlock = 16;
    if (units == 0)
        return;
    std::uint32_t stretchStart = 0;
    std::uint64_t run = 0;
    std::uint32_t x = 1;
    for (; units - x >= kBlock; x += kBlock) {
        const std::uint8_t* at = row + std::uint64_t{x} * static_cast<std::uint64_t>(unitBytes);
        if (SameAsBefore<UnitBytes>(at, unitBytes)) {
            if (stretchStart < x)
                visit.Stretch(stretchStart, x);
            run += kBlock;
            if constexpr (UnitBytes != 0) {
                const std::uint32_t more =
                    RepeatedBlocks<UnitBytes>(at + kBlock * UnitBytes, (units - x) / kBlock - 1);
                run += std::uint64_t{more} * kBlock;
                x += more * kBlock;
            }
            stretchStart = x + kBlock;
        } else if (run != 0) {
            visit.Run(run);
            run = 0;
        }
    }
    if (run != 0)
        visit.Run(run);
    if (stretchStart < units)
        visit.Stretch(stretchStart, units);
}

// VisitRepeats for pixels of any size, compiled for the common ones.
template <class Visitor>
void VisitRepeatedPixels(const std::uint8_t* row, std::uint32_t units, int unitBytes,
                         Visitor& visit)
{
    switch (unitBytes) {
    case 1: VisitRepeats<1>(row, units, 1, visit); break;
    case 2: VisitRepeats<2>(row, units, 2, visit); break;
    case 3: VisitRepeats<3>(row, units, 3, visit); break;
    case 4: VisitRepeats<4>(row, units, 4, visit); break;
    case 6: VisitRepeats<6>(row, units, 6, visit); break;
    case 8: VisitRepeats<8>(row, units, 8, visit); break;
    default: VisitRepeats<0>(row, units, unitBytes, visit); break;
    }
}

} // namespace tavo::pixels
