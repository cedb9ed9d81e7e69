// The engine's wide formatter: "%s" and "%c" are handled here on 16-bit units; numbers go through
// the runtime's narrow formatter and are widened byte by byte.
#include "Engine/Common/xString.h"

#include <cstdio>

namespace {

class UnitWriter
{
public:
    UnitWriter(char16_t* buffer, size_t capacity) : Buffer_(buffer), Capacity_(capacity) {}

    // False once the buffer is full (one unit is always kept for the terminator).
    bool Put(char16_t unit)
    {
        // The capacity includes the terminator: with capacity 4, three units fit and the fourth
        // Put sets Full_, after which every later Put fails.
        if (Full_ || Count_ + 1 >= Capacity_) {
            Full_ = true;
            return false;
        }
        Buffer_[Count_++] = unit;
        return true;
    }
    bool PutRepeated(char16_t unit, long count)
    {
        for (long i = 0; i < count; ++i)
            if (!Put(unit))
                return false;
        return true;
    }
    bool PutNarrow(const char* text)
    {
        // Each byte is widened on its own, so bytes above 0x7F map to U+0080-U+00FF.
        for (; *text; ++text)
            if (!Put(char16_t(static_cast<unsigned char>(*text))))
                return false;
        return true;
    }
    int Finish()
    {
        // The terminator always lands in the slot Put keeps free; a full buffer reports -1, which
        // AppendFormatV's doubling loop treats as an error rather than a length.
        Buffer_[Count_] = 0;
        return Full_ ? -1 : int(Count_);
    }
    bool Full() const { return Full_; }

private:
    char16_t* Buffer_;
    size_t Capacity_;
    size_t Count_ = 0;
    bool Full_ = false;
};

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Reads decimal digits, saturating so that absurd widths cannot overflow.
long ReadNumber(const char16_t*& p)
{
    long value = 0;
    // Digits keep being consumed once the value reaches 100000000 but stop adding, so "1234567890"
    // reads as 123456789.
    for (; IsDigit(*p); ++p)
        if (value < 100000000)
            value = value * 10 + (*p - u'0');
    return value;
}

void ReportUnknownLetter(char16_t letter)
{
    std::printf("Unknown percent [%d] in vswprintf_Replacement().\n", int(letter));
}

// For a length prefix that is not "ll", "ls" or "I64": names the three units found there and
// returns how many of them to skip (never past the end of the format).
int ReportUnknownPrefix(const char16_t* at, const xString& format)
{
    int available = 0;
    // Counting stops at the terminator, so the returned skip never passes the end of the format.
    while (available < 3 && at[available])
        ++available;
    xNarrowString units = Utf16ToUtf8(xString(at, uint32_t(available)));
    xNarrowString whole = Utf16ToUtf8(format);
    std::printf("Unknown percent [%s] in vswprintf_Replacement() [%s]\n.", units.CStr(), whole.CStr());
    return available;
}

struct Conversion
{
    bool LeftAlign = false;
    bool ZeroPad = false;
    long Width = 0;
    bool HasPrecision = false;
    long Precision = 0;
    bool Wide64 = false;
};

// Builds the narrow conversion for a number and formats it into at most 29 bytes
// (59 for 64-bit integers).
void FormatNumber(UnitWriter& out, const Conversion& c, char letter, va_list& args)
{
    // The longest format built here is 26 bytes ("%", "-", "0", nine width digits, "." plus nine
    // precision digits, "ll", the letter, terminator), well inside 48.
    char narrowFormat[48];
    int at = 0;
    narrowFormat[at++] = '%';
    if (c.LeftAlign)
        narrowFormat[at++] = '-';
    if (c.ZeroPad)
        narrowFormat[at++] = '0';
    if (c.Width > 0)
        at += std::snprintf(narrowFormat + at, sizeof(narrowFormat) - size_t(at), "%ld", c.Width);
    if (c.HasPrecision)
        at += std::snprintf(narrowFormat + at, sizeof(narrowFormat) - size_t(at), ".%ld", c.Precision);
    // "ll" is left out for 'p' because the pointer is read as void* whatever the prefix.
    if (c.Wide64 && letter != 'p')
        narrowFormat[at++] = 'l', narrowFormat[at++] = 'l';
    narrowFormat[at++] = letter;
    narrowFormat[at] = 0;

    char text[60];
    switch (letter) {
    case 'd': case 'i':
        // The limits of 30 and 60 cut longer output: a value printed with width 100 keeps only its
        // first 29 or 59 characters.
        if (c.Wide64)
            std::snprintf(text, 60, narrowFormat, va_arg(args, long long));
        else
            std::snprintf(text, 30, narrowFormat, va_arg(args, int));
        break;
    case 'u': case 'x': case 'X':
        if (c.Wide64)
            std::snprintf(text, 60, narrowFormat, va_arg(args, unsigned long long));
        else
            std::snprintf(text, 30, narrowFormat, va_arg(args, unsigned));
        break;
    case 'p':
        // A pointer argument is pointer-sized, whatever the build.
        std::snprintf(text, 30, narrowFormat, va_arg(args, void*));
        break;
    // This is reached only for e, f and g without a 64-bit prefix; float arguments arrive promoted
    // to double.
    default:  // e, f, g
        std::snprintf(text, 30, narrowFormat, va_arg(args, double));
        break;
    }
    out.PutNarrow(text);
}

void FormatText(UnitWriter& out, const Conversion& c, const char16_t* text)
{
    if (!text)
        text = u"(null)";
    long length = 0;
    // Precision caps the units taken: "%-6.2s" with "hello" writes "he" and then four spaces.
    while (text[length] && (!c.HasPrecision || length < c.Precision))
        ++length;
    long padding = c.Width > length ? c.Width - length : 0;
    if (!c.LeftAlign && !out.PutRepeated(u' ', padding))
        return;
    for (long i = 0; i < length; ++i)
        if (!out.Put(text[i]))
            return;
    if (c.LeftAlign)
        out.PutRepeated(u' ', padding);
}

}  // namespace

int vswprintf_Replacement(char16_t* buffer, size_t capacity, const char16_t* format, va_list args)
{
    // With no buffer, or no room even for the terminator, nothing is written and -1 is returned.
    if (!buffer || capacity == 0)
        return -1;
    // The format may lie inside the buffer being written.
    const xString formatCopy(format);
    UnitWriter out(buffer, capacity);
    va_list remaining;
    // The copy is passed by reference to the helpers, so the conversions consume their arguments
    // in order.
    va_copy(remaining, args);

    const char16_t* p = formatCopy.Begin();
    while (*p && !out.Full()) {
        if (*p != u'%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        // Spaces after "%" are copied straight to the output instead of acting as a sign flag: "%
        // d" with 5 gives " 5".
        while (*p == u' ') {
            out.Put(u' ');
            ++p;
        }
        Conversion c;
        if (*p == u'-') {
            c.LeftAlign = true;
            ++p;
        }
        // The leading "0" is both the zero-pad flag and the first digit ReadNumber reads, so
        // "%05d" gives ZeroPad with width 5.
        c.ZeroPad = *p == u'0';
        c.Width = ReadNumber(p);
        if (*p == u'.') {
            ++p;
            c.HasPrecision = true;
            c.Precision = ReadNumber(p);
        }
        // "ls" drops only the "l" and leaves "s" as the letter; any other "l" prefix is reported
        // and up to three units are skipped without reading an argument.
        if (*p == u'l') {
            if (p[1] == u'l') {
                c.Wide64 = true;
                p += 2;
            } else if (p[1] == u's') {
                ++p;
            } else {
                p += ReportUnknownPrefix(p, formatCopy);
                continue;
            }
        } else if (*p == u'I') {
            if (p[1] == u'6' && p[2] == u'4') {
                c.Wide64 = true;
                p += 3;
            } else {
                p += ReportUnknownPrefix(p, formatCopy);
                continue;
            }
        }
        char16_t letter = *p;
        if (!letter)
            break;  // the format ends inside a conversion
        ++p;
        bool integer = letter == u'd' || letter == u'i' || letter == u'u' || letter == u'x' ||
                       letter == u'X' || letter == u'p';
        bool floating = letter == u'e' || letter == u'f' || letter == u'g';
        // A 64-bit prefix is accepted only on integers; on floats, "%", "c" or "s" it is reported
        // and nothing is written.
        if (integer || (floating && !c.Wide64)) {
            FormatNumber(out, c, char(letter), remaining);
        } else if (c.Wide64) {
            ReportUnknownLetter(letter);
        } else if (letter == u'%') {
            out.Put(u'%');
        } else if (letter == u'c') {
            // A char16_t argument arrives promoted to int and is narrowed back here.
            out.Put(char16_t(va_arg(remaining, int)));
        } else if (letter == u's') {
            FormatText(out, c, va_arg(remaining, const char16_t*));
        } else {
            ReportUnknownLetter(letter);
        }
    }
    va_end(remaining);
    return out.Finish();
}

// Variadic form of vswprintf_Replacement with the same return rule: the unit count, or -1 when the
// output did not fit.
int swprintf_Replacement(char16_t* buffer, size_t capacity, const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int written = vswprintf_Replacement(buffer, capacity, format, args);
    va_end(args);
    return written;
}
