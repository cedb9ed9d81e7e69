#include "Tools/Common/ToolConsole.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>

xStringList GetToolArguments(int, char**)
{
    xStringList arguments;
    int count = 0;
    wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!list)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.PushBack(xString(reinterpret_cast<const char16_t*>(list[i])));
    LocalFree(list);
    return arguments;
}

bool IsOutputTerminal()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void WriteToolText(bool toError, const xNarrowString& text)
{
    HANDLE handle = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (GetConsoleMode(handle, &mode)) {
        // A console shows UTF-16 faithfully whatever its code page.
        xString wide = Utf8ToUtf16(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.Begin(), wide.Length(), &written, nullptr);
        return;
    }
    FILE* stream = toError ? stderr : stdout;
    fwrite(text.Begin(), 1, text.Length(), stream);
    fflush(stream);
}
