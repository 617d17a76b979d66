#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

#include "measure/io/byte_source.h"

namespace tavo {

// A reader's layouts last read, most recent first, by the state of their file
// (the same file, length and change times): the pages of a document are loaded
// one by one, and each would otherwise read the document's structure again. A
// file changed since is read anew. Bytes in memory are never kept.
template <typename Layout>
class KeptLayouts {
public:
    // The layout of file, read by read(file) unless kept from before.
    template <typename Read>
    Layout Get(const ByteSource& file, Read&& read)
    {
        const std::optional<FileIdentity> identity = file.Identity();
        if (!identity)
            return read(file);
        if (std::optional<Layout> kept = Find(*identity))
            return std::move(*kept);
        Layout layout = read(file);
        Keep(*identity, layout);
        return layout;
    }

private:
    // A few documents may be measured side by side (the window's run, a viewer).
    static constexpr std::size_t kMostKept = 8;

    std::optional<Layout> Find(const FileIdentity& identity)
    {
        const std::lock_guard lock(mutex_);
        const auto found = std::find_if(kept_.begin(), kept_.end(),
                                        [&](const auto& kept) { return kept.first == identity; });
        if (found == kept_.end())
            return std::nullopt;
        return found->second;
    }

    void Keep(const FileIdentity& identity, const Layout& layout)
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(kept_, [&](const auto& kept) { return kept.first == identity; });
        kept_.emplace_front(identity, layout);
        if (kept_.size() > kMostKept)
            kept_.pop_back();
    }

    std::mutex mutex_;
    std::deque<std::pair<FileIdentity, Layout>> kept_;
};

} // namespace tavo
