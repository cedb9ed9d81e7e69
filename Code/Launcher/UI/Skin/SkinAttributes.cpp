/*
 * Parses skin attribute text by hand into integers, flags and doubles. Both numeric readers share
 * the blank and sign skipping, and both stop at the first character that does not fit.
 */
#include "Launcher/UI/Skin/SkinAttributes.h"

#include <cmath>

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* SkipBlanksAndSign(const char* p, bool& negative)
{
    while (IsBlank(*p))
        ++p;
    // Only one sign is taken, and only before the digits: "- 5" reads 0 because no blanks are
    // skipped after the sign.
    negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    return p;
}

}  // namespace

int32_t ReadSkinInteger(const char* value)
{
    if (value == nullptr)
        return 0;
    bool negative = false;
    const char* p = SkipBlanksAndSign(value, negative);
    int64_t magnitude = 0;
    // The limit is one larger for negatives, so "-2147483648" reads exactly the 32-bit minimum,
    // while "99999999999" stops at 2147483647.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (; IsDigit(*p); ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            magnitude = limit;  // stays at the end of the range; further digits cannot lower it
    }
    return int32_t(negative ? -magnitude : magnitude);
}

bool ReadSkinFlag(const char* value)
{
    return value != nullptr && value[0] == '1';
}

double ReadSkinNumber(const char* value)
{
    if (value == nullptr)
        return 0.0;
    bool negative = false;
    const char* p = SkipBlanksAndSign(value, negative);
    double number = 0.0;
    bool digits = false;
    // Digits before or after the point both count: ".5" reads 0.5, while "." or "-" read 0.
    for (; IsDigit(*p); ++p, digits = true)
        number = number * 10.0 + (*p - '0');
    if (*p == '.') {
        double scale = 0.1;
        for (++p; IsDigit(*p); ++p, scale /= 10.0, digits = true)
            number += (*p - '0') * scale;
    }
    if (!digits)
        return 0.0;
    // The exponent applies only when a digit follows the optional sign: "1e" and "1e+" read 1, and
    // "2e3" reads 2000.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negativeExponent = *q == '-';
        if (*q == '-' || *q == '+')
            ++q;
        if (IsDigit(*q)) {
            int exponent = 0;
            for (; IsDigit(*q); ++q)
                exponent = exponent < 400 ? exponent * 10 + (*q - '0') : exponent;
            // Skipped for zero, since zero times an infinite power would be NaN: "0e999" stays 0.
            if (number != 0.0)
                number *= std::pow(10.0, negativeExponent ? -exponent : exponent);
        }
    }
    // An overflow such as "1e400" becomes the largest finite double before the sign is applied.
    if (!std::isfinite(number))
        number = 1.7976931348623157e308;
    return negative ? -number : number;
}
