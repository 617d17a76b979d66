/*
 * Lists a document's pages in reading order and looks up values that a page may take from the
 * nodes above it. PageObjects walks the page tree with its own stack of levels instead of
 * recursion, and refuses repeated inner nodes, deep nesting and too many pages. Inherited climbs
 * the other way, along /Parent, under the same depth limit.
 */
#include "measure/formats/pdf/pdf_pages.h"

#include <set>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/formats/pdf/pdf_document.h"

namespace tavo::pdf {

namespace {

[[noreturn]] void TooMany(std::size_t most)
{
    throw Error(messages::TooManyPages(static_cast<std::int64_t>(most)));
}

bool IsInnerNode(QPDFObjectHandle node)
{
    QPDFObjectHandle type = node.getKey("/Type");
    // A /Type name settles it, even against /Kids; only without one does a /Kids array mark an
    // inner node.
    if (type.isName())
        return type.getName() == "/Pages";
    return node.getKey("/Kids").isArray();
}

} // namespace

std::vector<QPDFObjectHandle> PageObjects(QPDF& qpdf, std::size_t most)
{
    QPDFObjectHandle root = qpdf.getRoot().getKey("/Pages");
    if (!root.isDictionary())
        throw Error(NotValid("document without a page tree"));
    // Serves only to refuse early: the walk counts for itself, so a missing or too small /Count
    // lets no extra pages through.
    QPDFObjectHandle count = root.getKey("/Count");
    if (count.isInteger() && count.getIntValue() > static_cast<long long>(most))
        TooMany(most);

    struct Level {
        QPDFObjectHandle kids;
        int next = 0;
    };
    std::vector<QPDFObjectHandle> pages;
    // Holds inner nodes only, so a page listed twice counts twice. The root is in from the start,
    // which catches a kid that leads back to it.
    std::set<QPDFObjGen> inner{root.getObjGen()};
    std::vector<Level> levels{{root.getKey("/Kids"), 0}};
    if (!levels.back().kids.isArray())
        throw Error(NotValid("page tree without pages"));
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next >= level.kids.getArrayNItems()) {
            levels.pop_back();
            continue;
        }
        // next moves on before the push below, which may relocate levels and leave the reference
        // level dangling.
        QPDFObjectHandle kid = level.kids.getArrayItem(level.next++);
        if (!kid.isDictionary())
            throw Error(NotValid("page tree entry that is not a page"));
        if (!IsInnerNode(kid)) {
            if (pages.size() == most)
                TooMany(most);
            pages.push_back(kid);
            continue;
        }
        // A direct node has no object number to remember; the depth limit still applies to it.
        if (kid.isIndirect() && !inner.insert(kid.getObjGen()).second)
            throw Error(NotValid("page tree that reaches a node twice"));
        if (levels.size() == kMaxTreeDepth)
            throw Error(NotValid("page tree nested too deeply"));
        QPDFObjectHandle kids = kid.getKey("/Kids");
        if (!kids.isArray())
            throw Error(NotValid("page tree node without pages"));
        levels.push_back({kids, 0});
    }
    if (pages.empty())
        throw Error(NotValid("document without pages"));
    return pages;
}

QPDFObjectHandle Inherited(QPDFObjectHandle page, const std::string& key)
{
    QPDFObjectHandle node = page;
    // The nearest value wins, and the page's own comes first. Counting the steps ends a /Parent
    // chain that runs in a circle, and the result is then null.
    for (std::size_t depth = 0; depth <= kMaxTreeDepth && node.isDictionary(); ++depth) {
        QPDFObjectHandle value = node.getKey(key);
        if (!value.isNull())
            return value;
        node = node.getKey("/Parent");
    }
    return QPDFObjectHandle::newNull();
}

} // namespace tavo::pdf
