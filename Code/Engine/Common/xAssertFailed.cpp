// Assertion reports: the message is formed here, the platform decides whether anyone sees it.
#include "Engine/Common/xPlatformTime.h"

namespace
{
constexpr uint32_t MessageLimit = 2048;  // units, the terminating zero included

xString DecimalText(int32_t value)
{
    char16_t digits[16];
    char16_t* p = digits + 16;
    *--p = 0;
    int64_t v = value;
    const bool negative = v < 0;
    if (negative)
        v = -v;
    do {
        *--p = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    if (negative)
        *--p = u'-';
    return xString(p);
}
}  // namespace

xString FormatAssertMessage(const char* expression, const char* file, int32_t line,
                            const char16_t* format, va_list args)
{
    xString message = Utf8ToUtf16(xNarrowString(file));
    message += u"( ";
    message += DecimalText(line);
    message += u" ): Assertion failed: ";
    message += Utf8ToUtf16(xNarrowString(expression));
    if (format) {
        char16_t description[MessageLimit];
        description[0] = 0;
        // On overflow the buffer holds what fit, which is what the report shows.
        vswprintf_Replacement(description, MessageLimit, format, args);
        message += u"\n ";
        message += description;
        message += u"\n";
    }
    if (message.Length() > MessageLimit - 1)
        message.Resize(MessageLimit - 1);
    return message;
}

void AssertFailed(const char* expression, const char* file, int32_t line, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const xString message = FormatAssertMessage(expression ? expression : "", file ? file : "", line,
                                                format, args);
    va_end(args);
    ShowAssertMessage(message);
}
