#include "measure/formats/bmp/bmp_rle_count.h"

#include <algorithm>

#include <emmintrin.h>


namespace tavo::bmp {

namespace {

// Loaded at 32 - n + from: all ones in the bytes from..from + 15 that lie below
// n (0 to 32): the bytes of runs in a window of 32, or, from 0, the first n
// bytes of sixteen.
alignas(16) constexpr std::uint8_t kRunBytes[64] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
};

__m128i RunBytes(unsigned n, unsigned from = 0)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRunBytes + 32 - n + from));
}

__m128i Load(const std::uint8_t* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

// The sum of the two 64-bit halves.
std::uint64_t Sum64(__m128i halves)
{
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(halves)) +
           static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(halves, halves)));
}

// The sum of the sixteen bytes.
std::uint64_t Sum(__m128i bytes)
{
    return Sum64(_mm_sad_epu8(bytes, _mm_setzero_si128()));
}

// All ones in the bytes that hold a black index.
class BlackBytes {
public:
    BlackBytes(const std::array<std::uint8_t, 4>& black, bool any)
        : a_(_mm_set1_epi8(static_cast<char>(black[0]))),
          b_(_mm_set1_epi8(static_cast<char>(black[1]))),
          c_(_mm_set1_epi8(static_cast<char>(black[2]))),
          d_(_mm_set1_epi8(static_cast<char>(black[3]))),
          enable_(any ? _mm_set1_epi8(-1) : _mm_setzero_si128())
    {
    }

    __m128i operator()(__m128i bytes) const
    {
        const __m128i ab = _mm_or_si128(_mm_cmpeq_epi8(bytes, a_), _mm_cmpeq_epi8(bytes, b_));
        const __m128i cd = _mm_or_si128(_mm_cmpeq_epi8(bytes, c_), _mm_cmpeq_epi8(bytes, d_));
        return _mm_and_si128(_mm_or_si128(ab, cd), enable_);
    }

private:
    __m128i a_, b_, c_, d_, enable_;
};

// The black indices among the n (1 to 255) of a literal. Reads whole sixteens,
// at most 256 bytes from `indices` on.
std::uint64_t BlackInLiteral(const std::uint8_t* indices, unsigned n, const BlackBytes& isBlack)
{
    const __m128i one = _mm_set1_epi8(1);
    __m128i found = _mm_setzero_si128(); // at most 16 per byte: no overflow
    unsigned i = 0;
    for (; i + 16 <= n; i += 16)
        found = _mm_add_epi8(found, _mm_and_si128(isBlack(Load(indices + i)), one));
    if (i < n) {
        const __m128i tail = _mm_and_si128(isBlack(Load(indices + i)), RunBytes(n - i));
        found = _mm_add_epi8(found, _mm_and_si128(tail, one));
    }
    return Sum(found);
}

} // namespace

std::optional<Rle8CodeCounter> Rle8CodeCounter::For(const RowCounter& counter)
{
    Rle8CodeCounter fast;
    int found = 0;
    for (unsigned index = 0; index < 256; ++index) {
        if (counter.BlackInByte(static_cast<std::uint8_t>(index)) == 0)
            continue;
        if (found == 4)
            return std::nullopt;
        fast.black_[static_cast<std::size_t>(found++)] = static_cast<std::uint8_t>(index);
    }
    for (int i = found; i < 4; ++i)
        fast.black_[static_cast<std::size_t>(i)] = fast.black_[0];
    fast.anyBlack_ = found > 0;
    return fast;
}

bool Rle8CodeCounter::IsBlack(std::uint8_t index) const
{
    return anyBlack_ && (index == black_[0] || index == black_[1] || index == black_[2]
                         || index == black_[3]);
}

std::uint64_t Rle8CodeCounter::CountCut(const std::uint8_t* code, const std::uint8_t* escape,
                                        unsigned literal, std::uint64_t room) const
{
    std::uint64_t black = 0;
    for (; code != escape; code += 2) {
        const std::uint64_t inside = std::min<std::uint64_t>(code[0], room);
        black += IsBlack(code[1]) ? inside : 0;
        room -= inside;
    }
    const auto inside = static_cast<unsigned>(std::min<std::uint64_t>(literal, room));
    return black + BlackInLiteral(escape + 2, inside, BlackBytes(black_, anyBlack_));
}

template <bool kCutAtEdge>
const std::uint8_t* Rle8CodeCounter::Walk(const std::uint8_t* code, const std::uint8_t* stop,
                                          std::uint64_t room, std::uint64_t& pixels,
                                          std::uint64_t& black) const
{
    const BlackBytes isBlack(black_, anyBlack_);
    const __m128i zero = _mm_setzero_si128();
    const __m128i countBytes = _mm_set1_epi16(0x00FF); // the even bytes: a code's count
    // Sums kept in the two 64-bit halves: the pixels of the runs, the black ones
    // of runs and literals.
    __m128i runPixels = zero;
    __m128i blackPixels = zero;
    std::uint64_t otherPixels = 0; // the literals', and when cutting, the runs' too
    while (code < stop) {
        // The runs in front of the first escape (a zero count) of these 32 bytes.
        const __m128i low = Load(code);
        const __m128i high = Load(code + 16);
        const std::uint64_t zeroCounts =
            (static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
             static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16) &
            0x55555555u;
        const unsigned runBytes =
            static_cast<unsigned>(__builtin_ctzll(zeroCounts | (std::uint64_t{1} << 32)));
        const __m128i lowCounts = _mm_and_si128(_mm_and_si128(low, countBytes), RunBytes(runBytes));
        const __m128i highCounts =
            _mm_and_si128(_mm_and_si128(high, countBytes), RunBytes(runBytes, 16));

        // Then the escape, if the 32 bytes hold one; with none, the code
        // looked at here is the next run, and everything below takes nothing.
        const std::uint8_t* const escape = code + runBytes;
        const unsigned kind = escape[1];
        const unsigned inRange = 0u - static_cast<unsigned>(runBytes < 32); // all ones or zero
        const bool decoders = (kind < 3) & (inRange != 0); // end of line, end of bitmap, delta
        if constexpr (kCutAtEdge) {
            const unsigned literal = decoders ? 0 : kind & inRange;
            const __m128i runs =
                _mm_add_epi64(_mm_sad_epu8(lowCounts, zero), _mm_sad_epu8(highCounts, zero));
            const std::uint64_t step = Sum64(runs) + literal;
            if (otherPixels + step > room) { // this step crosses the row's edge: code by code
                black += CountCut(code, escape, literal, room - otherPixels);
                otherPixels = room;
                if (decoders) {
                    code = escape;
                    break;
                }
                code = escape + ((2 + literal + (literal & 1)) & inRange);
                continue;
            }
            otherPixels += step - literal; // the literal's pixels follow below
        } else {
            runPixels = _mm_add_epi64(runPixels, _mm_add_epi64(_mm_sad_epu8(lowCounts, zero),
                                                               _mm_sad_epu8(highCounts, zero)));
        }
        // A run's index sits in the odd byte; shifted onto its count, it keeps
        // the count when black.
        const __m128i lowBlack = _mm_and_si128(lowCounts, _mm_srli_epi16(isBlack(low), 8));
        const __m128i highBlack = _mm_and_si128(highCounts, _mm_srli_epi16(isBlack(high), 8));
        blackPixels = _mm_add_epi64(blackPixels, _mm_add_epi64(_mm_sad_epu8(lowBlack, zero),
                                                               _mm_sad_epu8(highBlack, zero)));
        if (decoders) {
            code = escape;
            break; // end of line, end of bitmap, delta: the decoder's
        }
        const unsigned n = kind & inRange; // the literal's indices, or none
        if (n <= 16) {
            const __m128i found = _mm_and_si128(isBlack(Load(escape + 2)), RunBytes(n));
            blackPixels = _mm_add_epi64(blackPixels,
                                        _mm_sad_epu8(_mm_and_si128(found, _mm_set1_epi8(1)), zero));
        } else {
            blackPixels = _mm_add_epi64(blackPixels, _mm_cvtsi64_si128(static_cast<std::int64_t>(
                                                         BlackInLiteral(escape + 2, n, isBlack))));
        }
        otherPixels += n;
        code = escape + ((2 + n + (n & 1)) & inRange);
    }
    pixels = Sum64(runPixels) + otherPixels;
    black += Sum64(blackPixels);
    return code;
}

const std::uint8_t* Rle8CodeCounter::Count(const std::uint8_t* code, const std::uint8_t* stop,
                                           std::int32_t& x, std::int32_t width,
                                           std::uint64_t& black) const
{
    // Within one stretch a row only grows, so one check at its end finds any
    // run or literal past the row's edge; only then is the stretch walked
    // again, checking every step, and cut where it crosses the edge.
    const auto room = static_cast<std::uint64_t>(width - x); // x <= width
    std::uint64_t pixels = 0;
    std::uint64_t inStretch = 0;
    const std::uint8_t* end = Walk<false>(code, stop, room, pixels, inStretch);
    if (pixels > room) {
        inStretch = 0;
        end = Walk<true>(code, stop, room, pixels, inStretch);
    }
    x += static_cast<std::int32_t>(pixels);
    black += inStretch;
    return end;
}

} // namespace tavo::bmp
