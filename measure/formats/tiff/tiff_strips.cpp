/*
 * Gathers the byte ranges that each page's strips take up in the file, then looks for bytes
 * claimed by two pages. Each Add appends one page's ranges to a shared list and leaves them sorted
 * and disjoint. CheckNoneShared sorts the whole list, so it belongs after the last Add.
 */
#include "measure/formats/tiff/tiff_strips.h"

#include <algorithm>
#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"

namespace tavo::tiff {

std::uint64_t PageData::Add(TIFF* tiff, std::size_t page)
{
    // Entries from here on are this page's; joining with an earlier page's range would hide the
    // sharing.
    const std::size_t first = stretches_.size();
    const auto tooMany = [] { throw Error(messages::StripsScattered(kMostStretches)); };
    // Strips usually follow one another: each joins the stretch before it when
    // it starts inside it or where it ends.
    bool inOrder = true;
    const std::uint32_t strips = TIFFNumberOfStrips(tiff);
    for (std::uint32_t s = 0; s < strips; ++s) {
        const std::uint64_t begin = TIFFGetStrileOffset(tiff, s);
        const std::uint64_t bytes = TIFFGetStrileByteCount(tiff, s);
        if (bytes == 0 || begin >= fileSize_)
            continue;
        // Clamping the length before adding keeps the sum from overflowing: in a 1000-byte file,
        // 500 bytes at 900 end at 1000.
        const std::uint64_t end = begin + std::min(bytes, fileSize_ - begin);
        if (stretches_.size() > first) {
            Stretch& last = stretches_.back();
            if (begin >= last.begin && begin <= last.end) {
                last.end = std::max(last.end, end);
                continue;
            }
            inOrder = inOrder && begin > last.end;
        }
        // The limit counts the ranges of all pages together, before any merging below.
        if (stretches_.size() == kMostStretches)
            tooMany();
        stretches_.push_back({begin, end, page});
    }
    // Strips at 100-200, 200-300 and 50-120 give 100-300 and 50-120, which sort and merge into
    // 50-300, so 250 bytes are held.
    if (!inOrder) {
        // Merged again in order: a page's stretches never overlap each other.
        std::sort(stretches_.begin() + static_cast<std::ptrdiff_t>(first), stretches_.end(),
                  [](const Stretch& a, const Stretch& b) { return a.begin < b.begin; });
        std::size_t kept = first;
        for (std::size_t i = first; i < stretches_.size(); ++i) {
            if (kept > first && stretches_[i].begin <= stretches_[kept - 1].end)
                stretches_[kept - 1].end = std::max(stretches_[kept - 1].end, stretches_[i].end);
            else
                stretches_[kept++] = stretches_[i];
        }
        stretches_.resize(kept);
    }
    std::uint64_t held = 0;
    for (std::size_t i = first; i < stretches_.size(); ++i)
        held += stretches_[i].end - stretches_[i].begin;
    return held;
}

void PageData::CheckNoneShared()
{
    std::sort(stretches_.begin(), stretches_.end(),
              [](const Stretch& a, const Stretch& b) { return a.begin < b.begin; });
    // A page's own stretches never overlap, so any overlap is two pages'.
    std::uint64_t reach = 0;
    std::size_t reachPage = 0;
    for (const Stretch& stretch : stretches_) {
        // Ranges that merely touch share nothing, hence the strict comparison.
        if (stretch.begin < reach) {
            const std::size_t a = std::min(stretch.page, reachPage);
            const std::size_t b = std::max(stretch.page, reachPage);
            throw Error(messages::PagesShareData(static_cast<std::int64_t>(a),
                                                 static_cast<std::int64_t>(b)));
        }
        if (stretch.end > reach) {
            reach = stretch.end;
            reachPage = stretch.page;
        }
    }
}

} // namespace tavo::tiff
