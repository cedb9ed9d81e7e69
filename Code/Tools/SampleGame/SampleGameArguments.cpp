#include "Tools/SampleGame/SampleGameArguments.h"

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// The end of the program name: after its closing quote when it starts with one, else at the
// first blank (the rule of the system's own command-line reader).
const char16_t* SkipProgramName(const char16_t* p, const char16_t* end)
{
    if (p != end && *p == u'"')
    {
        ++p;
        while (p != end && *p != u'"')
            ++p;
        return p == end ? end : p + 1;
    }
    while (p != end && !IsBlank(*p))
        ++p;
    return p;
}

}  // namespace

SampleGameArguments ParseSampleGameCommandLine(const xString& commandLine)
{
    SampleGameArguments arguments;
    const char16_t* end = commandLine.End();
    const char16_t* p = SkipProgramName(commandLine.Begin(), end);
    while (p != end && IsBlank(*p))
        ++p;
    arguments.Received = xString(p, end);

    const char16_t* digits = p;
    uint64_t value = 0;
    for (; p != end && *p >= u'0' && *p <= u'9'; ++p)
    {
        uint64_t digit = uint64_t(*p - u'0');
        if (value > (UINT64_MAX - digit) / 10)
            return arguments;  // too large for a handle
        value = value * 10 + digit;
    }
    if (p == digits || (p != end && *p != u' '))
        return arguments;  // no number, or the first word goes on past it
    arguments.Container = value;
    return arguments;
}
