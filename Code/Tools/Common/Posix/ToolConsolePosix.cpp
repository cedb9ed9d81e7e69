#include "Tools/Common/ToolConsole.h"

#include <cstdio>
#include <unistd.h>

xStringList GetToolArguments(int argc, char** argv)
{
    xStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.PushBack(Utf8ToUtf16(xNarrowString(argv[i])));
    return arguments;
}

bool IsOutputTerminal()
{
    return isatty(STDOUT_FILENO) == 1;
}

void WriteToolText(bool toError, const xNarrowString& text)
{
    FILE* stream = toError ? stderr : stdout;
    fwrite(text.Begin(), 1, text.Length(), stream);
    fflush(stream);
}
