#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "measure/formats/bmp/bmp_row_counter.h"

namespace tavo::bmp {

// The count's fast way through 8-bit run-length codes, for the tables scanners
// write, where at most four indices are black. 32 bytes of codes are looked
// at in one step: every run before the first escape in them is summed
// at once, and a literal that follows is counted by byte compares, so the only
// branch left per step is the one that ends it. A stretch of codes that
// reaches past its row's edge is walked again and cut there. End of line, end
// of bitmap and delta stay with the decoder, which handles them code by code.
class Rle8CodeCounter {
public:
    // The most a step reads from where it starts: 32 bytes of codes, the last
    // of them an escape, and a literal of 255 indices read in sixteens.
    static constexpr std::size_t kReach = 30 + 2 + 256;

    // Nothing when the table has more than four black indices.
    static std::optional<Rle8CodeCounter> For(const RowCounter& counter);

    // Counts runs and literals from `code` on while code < stop, and stops
    // early in front of an end of line, end of bitmap or delta. Each step
    // starts below stop, where kReach bytes of data follow. Moves x along the
    // row (x <= width on entry) and adds the black pixels to `black`; a run
    // or a literal that reaches past the row's edge is cut there, as the
    // decoder cuts it.
    const std::uint8_t* Count(const std::uint8_t* code, const std::uint8_t* stop,
                              std::int32_t& x, std::int32_t width,
                              std::uint64_t& black) const;

private:
    Rle8CodeCounter() = default;

    // Runs and literals from `code` on, as Count says, with the pixels taken
    // and the black ones among them. Without kCutAtEdge nothing is cut, and
    // the pixels may pass `room`; with it, a step that crosses the edge is cut
    // there.
    template <bool kCutAtEdge>
    const std::uint8_t* Walk(const std::uint8_t* code, const std::uint8_t* stop,
                             std::uint64_t room, std::uint64_t& pixels,
                             std::uint64_t& black) const;
    bool IsBlack(std::uint8_t index) const;
    // The black pixels of one step whose codes reach past the row's edge:
    // the runs from `code` to `escape`, then `literal` indices after the
    // escape, of which only the first `room` pixels count.
    std::uint64_t CountCut(const std::uint8_t* code, const std::uint8_t* escape,
                           unsigned literal, std::uint64_t room) const;

    // The black indices, the first repeated to fill the four places.
    std::array<std::uint8_t, 4> black_{};
    bool anyBlack_ = false;
};

} // namespace tavo::bmp
