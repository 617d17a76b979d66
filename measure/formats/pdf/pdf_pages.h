#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "measure/formats/pdf/qpdf_headers.h"

namespace tavo::pdf {

// How deep the page tree may nest (real trees are a few levels deep), and
// how deep the chain of parents is followed for what a page inherits.
inline constexpr std::size_t kMaxTreeDepth = 64;

// The page objects in the order the document shows them. The tree is walked
// node by node: the root's /Count is checked first, a node reached a second
// time (a loop, or paths that meet) or nested past kMaxTreeDepth is damage, and the walk stops at
// the first page past `most`. Throws Error: "PDF document has more than
// <most> pages", or "Bitmap image is not valid (...)" for a broken tree.
std::vector<QPDFObjectHandle> PageObjects(QPDF& qpdf, std::size_t most);

// A page's own value for key, else the nearest parent's (resources, boxes);
// null when none has one.
QPDFObjectHandle Inherited(QPDFObjectHandle page, const std::string& key);

} // namespace tavo::pdf
