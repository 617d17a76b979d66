/*
 * Counts a sheet's marked pixels per row and per column, in entries of one or more lines. Add
 * books a run on its row at once; its columns are counted pixel by pixel when there are gaps,
 * otherwise partly as differences in columnSpans_. Take resolves those into the column counts,
 * which are incomplete until then, and gives the profiles away, so no Add may follow it.
 */
#include "viewer/ink_profiles.h"

#include <algorithm>
#include <utility>

namespace tavo::viewer {

namespace {

InkProfile EmptyProfile(std::int32_t length)
{
    InkProfile profile;
    const std::int32_t entries = std::max<std::int32_t>(length, 0);
    // Both divisions round up: 100000 lines take step 2 and 50000 entries. A length of zero or
    // less gives step 1 and no entries.
    profile.step = entries <= kMostProfileEntries
        ? 1
        : static_cast<std::int32_t>((std::int64_t{entries} + kMostProfileEntries - 1) / kMostProfileEntries);
    profile.counts.assign(static_cast<std::size_t>((std::int64_t{entries} + profile.step - 1) / profile.step), 0);
    return profile;
}

} // namespace

InkProfileCollector::InkProfileCollector(std::int32_t width, std::int32_t height)
{
    profiles_.rows = EmptyProfile(height);
    profiles_.columns = EmptyProfile(width);
    // The extra slot takes the subtraction of a stretch that runs to the last entry.
    columnSpans_.assign(profiles_.columns.counts.size() + 1, 0);
}

void InkProfileCollector::Add(std::int32_t x, std::int32_t y, std::uint32_t step, std::uint32_t count)
{
    if (count == 0)
        return;
    counted_ += count;
    // Every entry's sum stays within the sheet's pixels, below 2^31.
    profiles_.rows.counts[static_cast<std::size_t>(y / profiles_.rows.step)] +=
        static_cast<std::int32_t>(count);
    std::vector<std::int32_t>& columns = profiles_.columns.counts;
    const std::int64_t entryWidth = profiles_.columns.step;
    if (step != 1) {
        for (std::uint32_t i = 0; i < count; ++i)
            ++columns[static_cast<std::size_t>((x + std::int64_t{i} * step) / entryWidth)];
        return;
    }
    // A stretch: its cut first and last entries directly, the whole ones
    // between as a span.
    std::int64_t from = x;
    const std::int64_t to = from + count;
    const std::int64_t first = from / entryWidth;
    const std::int64_t last = (to - 1) / entryWidth;
    if (first == last) {
        columns[static_cast<std::size_t>(first)] += static_cast<std::int32_t>(count);
        return;
    }
    // With entries 4 wide, x = 2 and count = 9 cover columns 2 to 10: entry 0 gets 2, entry 2 gets
    // 3, and entry 1 is the whole one, getting 4 through the spans.
    std::int64_t wholeFrom = first;
    if (from != first * entryWidth) {
        columns[static_cast<std::size_t>(first)] += static_cast<std::int32_t>((first + 1) * entryWidth - from);
        wholeFrom = first + 1;
    }
    std::int64_t wholeTo = last + 1;
    if (to != (last + 1) * entryWidth) {
        columns[static_cast<std::size_t>(last)] += static_cast<std::int32_t>(to - last * entryWidth);
        wholeTo = last;
    }
    if (wholeFrom < wholeTo) {
        columnSpans_[static_cast<std::size_t>(wholeFrom)] += static_cast<std::int32_t>(entryWidth);
        columnSpans_[static_cast<std::size_t>(wholeTo)] -= static_cast<std::int32_t>(entryWidth);
    }
}

InkProfiles InkProfileCollector::Take()
{
    std::int64_t running = 0;
    std::vector<std::int32_t>& columns = profiles_.columns.counts;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // Each span's start adds the entry width to the running sum and its end takes it off
        // again, so just the entries between gain it.
        running += columnSpans_[i];
        columns[i] += static_cast<std::int32_t>(running);
    }
    columnSpans_.clear();
    return std::move(profiles_);
}

} // namespace tavo::viewer
