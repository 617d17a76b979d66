// Date text: a date formatted with the short date pattern of the locale settings.
//
// The pattern is read left to right. A run of one letter (upper and lower case
// alike) is one token:
//   d, dd            day of the month, without / with a leading zero
//   ddd, dddd        short / long day name
//   ddddd            the short date pattern, expanded
//   dddddd and more  the long date pattern, expanded
//   m, mm            month number, without / with a leading zero
//   mmm, mmmm...     short / long month name
//   y, yy            the year's last two digits
//   yyy and more     the year with four digits
// "/" gives the date separator, ":" the time separator, text between two ' or
// two " is copied without its quotes (an unclosed quote runs to the end of the
// pattern), and every other character is copied.
//
// Other letters (the time, era and AM/PM letters of other pattern languages)
// have no meaning for a date here: their run is copied unchanged, as any other
// character. A pattern is expanded inside another one level deep; a pattern
// token met inside an expanded pattern gives nothing.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>

#include "measure/text/date_text.h"

namespace tavo {

namespace {

constexpr std::size_t kMaxCharacters = 256;

char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAsciiLetter(char c)
{
    const char lower = Lower(c);
    return lower >= 'a' && lower <= 'z';
}

std::string TwoDigits(int number)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// 0 for Sunday .. 6 for Saturday.
unsigned DayOfWeek(const CivilDate& date)
{
    using namespace std::chrono;
    const year_month_day ymd{year{date.year}, month{static_cast<unsigned>(date.month)},
                             day{static_cast<unsigned>(date.day)}};
    return weekday{sys_days{ymd}}.c_encoding();
}

template <std::size_t N>
const std::string& Name(const std::array<std::string, N>& names, int oneBased)
{
    static const std::string none;
    if (oneBased < 1 || oneBased > static_cast<int>(N))
        return none;
    return names[oneBased - 1];
}

class DateWriter {
public:
    DateWriter(const CivilDate& date, const LocaleSettings& settings)
        : date_(date), settings_(settings)
    {
    }

    void Write(std::string_view pattern, int depth)
    {
        std::size_t i = 0;
        while (i < pattern.size() && !Full()) {
            const char c = pattern[i];
            if (c == '\'' || c == '"') {
                const std::size_t close = pattern.find(c, i + 1);
                const std::size_t end = close == std::string_view::npos ? pattern.size() : close;
                out_.append(pattern.substr(i + 1, end - i - 1));
                i = end == pattern.size() ? end : end + 1;
                continue;
            }
            std::size_t run = 1;
            if (IsAsciiLetter(c)) {
                while (i + run < pattern.size() && Lower(pattern[i + run]) == Lower(c))
                    ++run;
            }
            WriteToken(pattern.substr(i, run), depth);
            i += run;
        }
    }

    // The text, cut after its 256th character (a UTF-8 sequence is never split).
    std::string Result() const
    {
        std::size_t characters = 0;
        for (std::size_t i = 0; i < out_.size(); ++i) {
            const bool startsCharacter = (static_cast<unsigned char>(out_[i]) & 0xC0) != 0x80;
            if (startsCharacter && ++characters > kMaxCharacters)
                return out_.substr(0, i);
        }
        return out_;
    }

private:
    // Enough bytes for 256 characters of any length: no need to write on.
    bool Full() const { return out_.size() >= 4 * kMaxCharacters; }

    void WriteToken(std::string_view token, int depth)
    {
        const std::size_t count = token.size();
        switch (Lower(token[0])) {
        case 'd':
            if (count == 1)
                out_ += std::to_string(date_.day);
            else if (count == 2)
                out_ += TwoDigits(date_.day);
            else if (count == 3)
                out_ += Name(settings_.shortDayNames, DayOfWeek(date_) + 1);
            else if (count == 4)
                out_ += Name(settings_.longDayNames, DayOfWeek(date_) + 1);
            else if (depth == 0)
                Write(count == 5 ? settings_.shortDatePattern : settings_.longDatePattern, 1);
            break;
        case 'm':
            if (count == 1)
                out_ += std::to_string(date_.month);
            else if (count == 2)
                out_ += TwoDigits(date_.month);
            else if (count == 3)
                out_ += Name(settings_.shortMonthNames, date_.month);
            else
                out_ += Name(settings_.longMonthNames, date_.month);
            break;
        case 'y':
            if (count <= 2)
                out_ += TwoDigits(((date_.year % 100) + 100) % 100);
            else
                out_ += FourDigitYear();
            break;
        case '/':
            out_ += settings_.dateSeparator;
            break;
        case ':':
            out_ += settings_.timeSeparator;
            break;
        default:
            out_.append(token);
            break;
        }
    }

    std::string FourDigitYear() const
    {
        char text[16];
        std::snprintf(text, sizeof text, "%04d", date_.year);
        return text;
    }

    const CivilDate& date_;
    const LocaleSettings& settings_;
    std::string out_;
};

} // namespace

CivilDate Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::string DateToStr(const CivilDate& date, const LocaleSettings& settings)
{
    DateWriter writer(date, settings);
    writer.Write(settings.shortDatePattern, 0);
    return writer.Result();
}

std::string DateToStr(const CivilDate& date)
{
    return DateToStr(date, *CurrentLocaleSettings());
}

} // namespace tavo
