// General float text: an extended value as at most 15 significant digits.
//
// The conversion runs in six steps, numbered where they begin below:
//   1. special values        2. decimal exponent estimate
//   3. eighteen digits       4. rounding to fifteen digits
//   5. choice of notation    6. assembly

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "measure/text/number_text.h"
#include "measure/text/powers_of_ten.h"

namespace tavo {

namespace {

constexpr int kPrecision = 15;
constexpr int kWorkingDigits = 18;
constexpr std::uint64_t kTenTo17 = 100'000'000'000'000'000ULL;
constexpr std::uint64_t kTenTo18 = 1'000'000'000'000'000'000ULL;

// The fields of the 80-bit format: sign, 15-bit biased exponent, 64-bit
// significand with an explicit integer bit.
struct ExtendedFields {
    bool negative;
    int biasedExponent;
    std::uint64_t significand;
};

ExtendedFields Decode(Extended value)
{
    static_assert(sizeof(Extended) >= 10);
    unsigned char bytes[sizeof(Extended)];
    std::memcpy(bytes, &value, sizeof bytes);
    std::uint64_t significand;
    std::memcpy(&significand, bytes, 8);       // bytes 0..7, little endian
    const int signAndExponent = bytes[8] | (bytes[9] << 8);
    return {(signAndExponent & 0x8000) != 0, signAndExponent & 0x7FFF, significand};
}

// Step 3: the magnitude scaled to an integer of 18 digits, value = 0.d1..d18 * 10^E.
// Returns the integer and adjusts E when the estimate was one too small.
std::uint64_t EighteenDigits(Extended magnitude, int& decimalExponent)
{
    const Extended scaled = ScaleByPowerOfTen(magnitude, kWorkingDigits - decimalExponent);
    Extended digits = std::nearbyint(scaled);   // ties to even in the default mode
    if (digits >= static_cast<Extended>(kTenTo18)) {
        digits = std::nearbyint(digits / 10);
        ++decimalExponent;
    }
    return static_cast<std::uint64_t>(digits);
}

} // namespace

std::string FloatToStr(Extended value, const LocaleSettings& settings)
{
    // Step 1: special values.
    const ExtendedFields fields = Decode(value);
    if (fields.biasedExponent == 0)
        return "0";                       // zero, minus zero and the subnormals
    if (fields.biasedExponent == 0x7FFF) {
        if (fields.significand == 0x8000'0000'0000'0000ULL)
            return fields.negative ? "-INF" : "INF";
        return "NAN";
    }
    if ((fields.significand >> 63) == 0)
        return "NAN";                     // an unnormal: not a valid operand on the FPU

    // Step 2: E = floor(e * log10(2)) + 1, with 19728 / 65536 just above log10(2).
    // The shift of a negative number rounds towards minus infinity.
    const int binaryExponent = fields.biasedExponent - 16383;
    int decimalExponent = ((binaryExponent * 19728) >> 16) + 1;

    // Step 3.
    const Extended magnitude = std::fabs(value);
    std::uint64_t digits = EighteenDigits(magnitude, decimalExponent);
    if (digits < kTenTo17) {
        // Only below 10^-200 can the estimate be one too large; then the value
        // is scaled once more with the exponent one lower, so that the digits
        // always number 18.
        --decimalExponent;
        digits = EighteenDigits(magnitude, decimalExponent);
    }

    // Step 4: round d1..d18 to d1..d15 on d16 alone, then drop trailing zeros.
    char text[kWorkingDigits + 1];
    std::snprintf(text, sizeof text, "%018llu", static_cast<unsigned long long>(digits));
    std::string kept(text, kPrecision);
    if (text[kPrecision] >= '5') {
        int i = kPrecision - 1;
        while (i >= 0 && kept[i] == '9')
            kept[i--] = '0';
        if (i >= 0) {
            ++kept[i];
        } else {
            kept[0] = '1';                // 999..9 became 1000..0: one digit more
            ++decimalExponent;
        }
    }
    while (kept.size() > 1 && kept.back() == '0')
        kept.pop_back();
    const int n = static_cast<int>(kept.size());
    const int E = decimalExponent;

    // Steps 5 and 6.
    std::string result = fields.negative ? "-" : "";
    if (E >= -3 && E <= kPrecision) {
        if (E >= 1) {
            if (n <= E) {
                result += kept;
                result.append(E - n, '0');
            } else {
                result.append(kept, 0, E);
                result += settings.decimalSeparator;
                result.append(kept, E);
            }
        } else {
            result += '0';
            result += settings.decimalSeparator;
            result.append(-E, '0');
            result += kept;
        }
    } else {
        result += kept[0];
        if (n > 1) {
            result += settings.decimalSeparator;
            result.append(kept, 1);
        }
        result += 'E';
        result += std::to_string(E - 1);   // a minus sign only when negative
    }
    return result;
}

std::string FloatToStr(Extended value)
{
    return FloatToStr(value, *CurrentLocaleSettings());
}

} // namespace tavo
