// The locale settings read from Qt's locale data.
//
// Qt describes a locale's date formats in its own pattern language; here they
// are rewritten into the language of the date text (date_text.cpp):
//   Qt d, dd, ddd, dddd           -> d, dd, ddd, dddd
//   Qt M, MM, MMM, MMMM           -> m, mm, mmm, mmmm
//   Qt yy, yyyy                   -> yy, yyyy
//   Qt 'text' ('' for a quote)    -> literal text
// Qt caps a field at four letters and starts a new field after that (and reads
// "yyy" as "yy" and a literal "y"); two fields of one letter that end up side by
// side are kept apart with an empty quote '', which gives no text.
//
// Each category of the settings follows its own locale, chosen by the
// environment as the C library chooses it: the decimal separator the numeric
// one, the date patterns, separators and names the time one.
//
// Literal characters that the date text would read as pattern letters or
// quotes (ASCII letters, ' " / :) are written quoted, inside '...' or, where
// the text starts with a ', inside "...". In the short pattern a literal equal to the date separator is
// written as "/" instead, so the pattern reads as the usual "dd/mm/yy" while
// giving the same text. The date separator is read off the short format: the
// first character between two date fields, skipping invisible direction marks;
// the time separator likewise off the short time format.
//
// Month names are Qt's format forms (the genitive in languages that have one),
// because they appear inside a date next to the day. A category whose locale is
// C or POSIX gives the built-in defaults for its part.

#include "measure/locale/locale_loader.h"

#include <QLocale>
#include <QString>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace tavo {

namespace {

using CodePoints = std::u32string;

CodePoints ToCodePoints(const QString& text)
{
    CodePoints points;
    for (const uint c : text.toUcs4())
        points += static_cast<char32_t>(c);
    return points;
}

std::string Utf8(const CodePoints& text)
{
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

bool IsAsciiLetter(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
}

// Zero-width marks that some locales put around separators for right-to-left text.
bool IsFormatMark(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format;
}

// One piece of a Qt pattern: a field (a run of one letter outside quotes,
// count letters long) or one literal character.
struct Piece {
    char32_t letter = 0;   // the field's letter, 0 for a literal
    int count = 0;
    char32_t literal = 0;
    bool quoted = false;   // the literal stood inside '...' in Qt's pattern
};

// Splits a Qt date or time pattern into fields and literal characters.
// Outside quotes every ASCII letter run is a field here; which letters Qt
// formats is decided by the caller.
QList<Piece> Split(const QString& pattern)
{
    const CodePoints text = ToCodePoints(pattern);
    QList<Piece> pieces;
    bool inQuote = false;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = text[i];
        if (c == U'\'') {
            if (i + 1 < text.size() && text[i + 1] == U'\'') {
                pieces.append({0, 0, U'\'', inQuote});   // '' is a quote, inside or out
                i += 2;
            } else {
                inQuote = !inQuote;
                ++i;
            }
            continue;
        }
        if (inQuote || !IsAsciiLetter(c)) {
            pieces.append({0, 0, c, inQuote});
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < text.size() && text[i + run] == c)
            ++run;
        pieces.append({c, static_cast<int>(run), 0, false});
        i += run;
    }
    return pieces;
}

// The first character between two fields of the given letters, where only
// unquoted non-letters stand between them.
std::optional<char32_t> SeparatorBetween(const QList<Piece>& pieces, std::u32string_view fields)
{
    auto isField = [&](const Piece& p) {
        return p.letter != 0 && fields.find(p.letter) != std::u32string_view::npos;
    };
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (!isField(pieces[i]))
            continue;
        std::optional<char32_t> first;
        qsizetype j = i + 1;
        for (; j < pieces.size() && pieces[j].letter == 0 && !pieces[j].quoted; ++j) {
            const char32_t c = pieces[j].literal;
            if (c == U'\'' || c == U'"' || QChar::isLetter(c))
                break;
            if (!first && !IsFormatMark(c))
                first = c;
        }
        if (first && j < pieces.size() && isField(pieces[j]))
            return first;
    }
    return std::nullopt;
}

// Builds a pattern of the date text's language.
class PatternWriter {
public:
    explicit PatternWriter(std::optional<char32_t> dateSeparator) : dateSeparator_(dateSeparator) {}

    void Field(char32_t letter, int count)
    {
        Flush();
        if (lastField_ == letter)
            out_ += U"''";   // keeps two fields of one letter apart
        out_.append(static_cast<std::size_t>(count), letter);
        lastField_ = letter;
    }

    void Literal(char32_t c, bool quoted)
    {
        lastField_ = 0;
        if (!quoted && dateSeparator_ && c == *dateSeparator_) {
            Flush();
            out_ += U'/';
        } else if (IsAsciiLetter(c) || c == U'\'' || c == U'"' || c == U'/' || c == U':') {
            pending_ += c;
        } else {
            Flush();
            out_ += c;
        }
    }

    std::string Text()
    {
        Flush();
        return Utf8(out_);
    }

private:
    // Writes the pending characters quoted. A run opens with ' unless its first
    // character is a ', then with "; it ends before the character that would
    // close it, and the next run opens with the other quote.
    void Flush()
    {
        std::size_t i = 0;
        while (i < pending_.size()) {
            const char32_t quote = pending_[i] == U'\'' ? U'"' : U'\'';
            out_ += quote;
            while (i < pending_.size() && pending_[i] != quote)
                out_ += pending_[i++];
            out_ += quote;
        }
        pending_.clear();
    }

    std::optional<char32_t> dateSeparator_;
    CodePoints out_;
    CodePoints pending_;
    char32_t lastField_ = 0;
};

std::string DatePattern(const QList<Piece>& pieces, std::optional<char32_t> dateSeparator)
{
    PatternWriter writer(dateSeparator);
    for (const Piece& piece : pieces) {
        if (piece.letter == 0) {
            writer.Literal(piece.literal, piece.quoted);
            continue;
        }
        int count = piece.count;
        switch (piece.letter) {
        case U'd':
        case U'M':
            for (; count > 0; count -= 4)
                writer.Field(piece.letter == U'd' ? U'd' : U'm', std::min(count, 4));
            break;
        case U'y':
            for (; count >= 4; count -= 4)
                writer.Field(U'y', 4);
            if (count >= 2) {
                writer.Field(U'y', 2);
                count -= 2;
            }
            if (count == 1)
                writer.Literal(U'y', false);
            break;
        default: // not a date field for Qt: its letters stand for themselves
            for (int k = 0; k < count; ++k)
                writer.Literal(piece.letter, false);
            break;
        }
    }
    return writer.Text();
}

// A one-character setting: the character if there is exactly one, else nothing.
std::optional<std::string> OneCharacter(const QString& text)
{
    const CodePoints points = ToCodePoints(text);
    if (points.size() != 1)
        return std::nullopt;
    return Utf8(points);
}

template <std::size_t N, typename NameOf>
void FillNames(std::array<std::string, N>& names, NameOf nameOf)
{
    for (std::size_t i = 0; i < N; ++i) {
        const QString name = nameOf(static_cast<int>(i));
        if (!name.isEmpty())
            names[i] = name.toStdString();
    }
}

} // namespace

std::string DatePatternFromQt(const QString& format, const std::string& dateSeparator)
{
    const CodePoints separator = ToCodePoints(QString::fromStdString(dateSeparator));
    return DatePattern(Split(format), separator.size() == 1 ? std::optional(separator[0])
                                                             : std::nullopt);
}

LocaleSettings LocaleSettingsFrom(const QLocale& numeric, const QLocale& time)
{
    LocaleSettings settings;
    if (numeric.language() != QLocale::C) {
        if (auto separator = OneCharacter(numeric.decimalPoint()))
            settings.decimalSeparator = *separator;
    }
    if (time.language() == QLocale::C)
        return settings;

    const QList<Piece> shortPieces = Split(time.dateFormat(QLocale::ShortFormat));
    const std::optional<char32_t> dateSeparator = SeparatorBetween(shortPieces, U"dMy");
    if (dateSeparator)
        settings.dateSeparator = Utf8(CodePoints{*dateSeparator});
    const std::optional<char32_t> timeSeparator =
        SeparatorBetween(Split(time.timeFormat(QLocale::ShortFormat)), U"hHmsz");
    if (timeSeparator)
        settings.timeSeparator = Utf8(CodePoints{*timeSeparator});

    if (!shortPieces.isEmpty())
        settings.shortDatePattern = DatePattern(shortPieces, dateSeparator);
    const QList<Piece> longPieces = Split(time.dateFormat(QLocale::LongFormat));
    if (!longPieces.isEmpty())
        settings.longDatePattern = DatePattern(longPieces, std::nullopt);

    // Qt counts months from 1 and days from Monday = 1 to Sunday = 7.
    FillNames(settings.shortMonthNames,
              [&](int i) { return time.monthName(i + 1, QLocale::ShortFormat); });
    FillNames(settings.longMonthNames,
              [&](int i) { return time.monthName(i + 1, QLocale::LongFormat); });
    auto qtDay = [](int sundayFirst) { return sundayFirst == 0 ? 7 : sundayFirst; };
    FillNames(settings.shortDayNames,
              [&](int i) { return time.dayName(qtDay(i), QLocale::ShortFormat); });
    FillNames(settings.longDayNames,
              [&](int i) { return time.dayName(qtDay(i), QLocale::LongFormat); });
    return settings;
}

LocaleSettings LocaleSettingsFrom(const QLocale& locale)
{
    return LocaleSettingsFrom(locale, locale);
}

std::string CategoryLocaleName(const char* category, const Environment& environment)
{
    for (const char* variable : {"LC_ALL", category, "LANG"}) {
        const char* const value = environment(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

QLocale LocaleNamed(const std::string& name)
{
    // "it_IT.UTF-8@euro": the codeset and the modifier say nothing of the texts.
    const std::string base = name.substr(0, name.find_first_of(".@"));
    if (base.empty() || base == "C" || base == "POSIX")
        return QLocale::c();
    return QLocale(QString::fromStdString(base));
}

LocaleSettings LocaleSettingsFromEnvironment(const Environment& environment)
{
    return LocaleSettingsFrom(LocaleNamed(CategoryLocaleName("LC_NUMERIC", environment)),
                              LocaleNamed(CategoryLocaleName("LC_TIME", environment)));
}

void LoadLocaleSettings()
{
    SetLocaleSettings(LocaleSettingsFromEnvironment([](const char* name) {
        return static_cast<const char*>(std::getenv(name));
    }));
}

} // namespace tavo
