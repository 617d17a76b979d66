#pragma once

#include <QString>
#include <QUrl>
#include <string>

namespace tavo {

// A path as the file system spells it. Qt shows file names as text and turns
// bytes that are not UTF-8 into U+FFFD, so a file named "p\xE0gina.bmp" comes
// back from a file dialog as "p\uFFFDgina.bmp", which names no file. The core
// opens files by their bytes; these give back the bytes a file was found under.

// The bytes of a path that a file dialog gave. A part that holds U+FFFD and
// names nothing under its UTF-8 bytes is looked up in its folder, and the entry
// whose name reads the same is taken (of several, the first in byte order). A
// path that names no file keeps its UTF-8 bytes.
std::string PathBytes(const QString& path);

// The bytes of a local file's URL (a drop): the URL's escapes are the bytes.
std::string UrlPathBytes(const QUrl& url);

} // namespace tavo
