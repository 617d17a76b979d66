#include "app/typed_names.h"

namespace tavo {

namespace {

constexpr QChar kQuote = u'"';

// The position of the quote that ends the name opened just before `from`, or
// -1 when no quote there is followed by the text's end or by spaces and
// another opening quote.
qsizetype ClosingQuote(const QString& text, qsizetype from)
{
    for (qsizetype at = text.indexOf(kQuote, from); at >= 0; at = text.indexOf(kQuote, at + 1)) {
        qsizetype next = at + 1;
        while (next < text.size() && text[next] == u' ') {
            ++next;
        }
        if (next == text.size() || (next > at + 1 && text[next] == kQuote)) {
            return at;
        }
    }
    return -1;
}

} // namespace

QString JoinedNames(const QStringList& names)
{
    if (names.size() == 1) {
        return names.front();
    }
    QStringList quoted;
    for (const QString& name : names) {
        quoted << kQuote + name + kQuote;
    }
    return quoted.join(u' ');
}

QStringList SplitTypedNames(const QString& text)
{
    const QStringList whole = text.isEmpty() ? QStringList() : QStringList{text};
    if (!text.startsWith(kQuote)) {
        return whole;
    }
    QStringList names;
    qsizetype at = 0;
    while (at < text.size()) {
        if (text[at] != kQuote) {
            return whole;
        }
        const qsizetype end = ClosingQuote(text, at + 1);
        if (end < 0) {
            return whole;
        }
        if (end > at + 1) {
            names << text.mid(at + 1, end - at - 1);
        }
        at = end + 1;
        while (at < text.size() && text[at] == u' ') {
            ++at;
        }
    }
    return names;
}

} // namespace tavo
