/*
 * Windows side of the tool console: arguments come from the wide command line converted to UTF-8,
 * and text goes to a console as UTF-16 or, when redirected, as raw UTF-8 bytes.
 */
#include "Tools/Common/ToolConsole.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <shellapi.h>

#include <cstdio>

namespace {

HANDLE StreamHandle(ToolStream stream)
{
    return GetStdHandle(stream == ToolStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
}

}  // namespace

xNarrowStringList GetToolArguments(int argc, char** argv)
{
    xNarrowStringList arguments;
    int count = 0;
    // The wide command line keeps characters that argv's code-page conversion may lose; argv is
    // the fallback when splitting fails.
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list) {
        for (int i = 1; i < argc; ++i)
            arguments.PushBack(xNarrowString(argv[i]));
        return arguments;
    }
    // Index 0 is the program itself, skipped as in the fallback.
    for (int i = 1; i < count; ++i)
        arguments.PushBack(Utf16ToUtf8(FromWide(list[i])));
    LocalFree(list);
    return arguments;
}

bool IsTerminal(ToolStream stream)
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only on a console handle, so files and pipes count as not a
    // terminal.
    return GetConsoleMode(StreamHandle(stream), &mode) != 0;
}

void WriteToolText(ToolStream stream, const xNarrowString& text)
{
    if (IsTerminal(stream)) {
        // A console shows UTF-16 faithfully whatever its code page.
        xString wide = Utf8ToUtf16(text);
        DWORD written = 0;
        WriteConsoleW(StreamHandle(stream), Wide(wide), wide.Length(), &written, nullptr);
        return;
    }
    FILE* file = stream == ToolStream::Error ? stderr : stdout;
    fwrite(text.Begin(), 1, text.Length(), file);
    fflush(file);
}
