#include "Launcher/Game/GameLaunch.h"

xString GameExecutablePath(const xString& clientFolder)
{
    return clientFolder + u"Bin/Win32/ReleaseStatic/Tolvar.exe";
}

xString FormatGameArguments(uint64_t containerHandle, const xString& loginText)
{
    return xString::Printf(u"%llu ", static_cast<unsigned long long>(containerHandle)) +
           QuoteCommandLineArgument(loginText);
}

xString QuoteCommandLineArgument(const xString& text)
{
    bool plain = !text.IsEmpty();
    for (uint32_t i = 0; i < text.Length() && plain; ++i) {
        const char16_t c = text[i];
        plain = c != u' ' && c != u'\t' && c != u'\n' && c != u'\v' && c != u'"';
    }
    if (plain)
        return text;  // backslashes are literal when no quote follows them
    xString quoted(u"\"");
    uint32_t backslashes = 0;
    for (uint32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote are doubled, and the quote itself escaped.
        const uint32_t written = c == u'"' ? backslashes * 2 + 1 : backslashes;
        for (uint32_t k = 0; k < written; ++k)
            quoted.Append(u'\\');
        quoted.Append(c);
        backslashes = 0;
    }
    // Backslashes before the closing quote are doubled too.
    for (uint32_t k = 0; k < backslashes * 2; ++k)
        quoted.Append(u'\\');
    quoted.Append(u'"');
    return quoted;
}

xString FormatGameCommandLine(const xString& executable, const xString& arguments)
{
    return u"\"" + executable + u"\" " + arguments;
}

CloseRequestOutcome JudgeCloseRequest(CloseRequestTimer& timer, double now)
{
    // A flag rather than "time 0 means none": a clock that reads 0 must not lose a request.
    if (!timer.Pending) {
        timer.Pending = true;
        timer.FirstRequest = now;
    }
    const double elapsed = now - timer.FirstRequest;
    if (elapsed > 10.0) {
        timer = CloseRequestTimer();
        return CloseRequestOutcome::StartOver;
    }
    if (elapsed > 5.0)
        return CloseRequestOutcome::Abandon;
    return CloseRequestOutcome::Wait;
}
