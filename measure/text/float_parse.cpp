// Float parse: text to an extended value.
//
// Grammar, the whole text:
//   spaces* [+|-] digits* [separator digits*] [(E|e) [+|-] digits*] spaces*
// where the mantissa holds at least one digit or the separator. The value is
// built digit by digit in extended and then scaled by one power of ten.

#include <cmath>
#include <cstdint>
#include <string>

#include "measure/errors/error.h"
#include "measure/errors/error_messages.h"
#include "measure/text/number_text.h"
#include "measure/text/powers_of_ten.h"

namespace tavo {

namespace {

// Reading of the exponent stops once its value reaches this bound; a digit
// that is still unread then makes the text invalid.
constexpr int kExponentBound = 500;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void Reject(std::string_view text)
{
    throw Error(messages::NotAFloatingPointValue(text));
}

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() const { return pos_ == text_.size(); }
    bool Peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }
    bool PeekDigit() const { return pos_ < text_.size() && IsDigit(text_[pos_]); }

    bool Take(char c)
    {
        if (!Peek(c))
            return false;
        ++pos_;
        return true;
    }

    bool Take(std::string_view piece)
    {
        if (piece.empty() || text_.substr(pos_).substr(0, piece.size()) != piece)
            return false;
        pos_ += piece.size();
        return true;
    }

    int TakeDigit() { return text_[pos_++] - '0'; }

    void SkipSpaces()
    {
        while (Take(' ')) {
        }
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

Extended StrToFloat(std::string_view text, const LocaleSettings& settings)
{
    Reader reader(text);
    reader.SkipSpaces();

    bool negative = false;
    if (reader.Take('-'))
        negative = true;
    else
        reader.Take('+');

    // Mantissa: every digit, before and after the separator, goes into one
    // accumulator; the digits after the separator are counted.
    Extended accumulator = 0;
    bool sawMantissa = false;
    std::int64_t fractionDigits = 0;
    while (reader.PeekDigit()) {
        accumulator = accumulator * 10 + reader.TakeDigit();
        sawMantissa = true;
    }
    if (reader.Take(settings.decimalSeparator)) {
        sawMantissa = true;
        while (reader.PeekDigit()) {
            accumulator = accumulator * 10 + reader.TakeDigit();
            ++fractionDigits;
        }
    }
    if (!sawMantissa)
        Reject(text);

    std::int64_t exponent = 0;
    if (reader.Take('E') || reader.Take('e')) {
        bool negativeExponent = false;
        if (reader.Take('-'))
            negativeExponent = true;
        else
            reader.Take('+');
        while (reader.PeekDigit() && exponent < kExponentBound)
            exponent = exponent * 10 + reader.TakeDigit();
        if (reader.PeekDigit())
            Reject(text);
        if (negativeExponent)
            exponent = -exponent;
    }

    reader.SkipSpaces();
    if (!reader.AtEnd())
        Reject(text);

    Extended value = ScaleByPowerOfTen(accumulator, exponent - fractionDigits);
    if (!std::isfinite(value))
        Reject(text);                   // overflow, or an invalid operation
    return negative ? -value : value;
}

Extended StrToFloat(std::string_view text)
{
    return StrToFloat(text, *CurrentLocaleSettings());
}

} // namespace tavo
