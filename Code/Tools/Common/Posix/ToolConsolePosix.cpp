/*
 * POSIX console: arguments are copied from argv without the program name, terminals are detected
 * with isatty, and text goes unconverted to stdout or stderr, flushed after each write.
 */
#include "Tools/Common/ToolConsole.h"

#include <cstdio>
#include <unistd.h>

xNarrowStringList GetToolArguments(int argc, char** argv)
{
    xNarrowStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.PushBack(xNarrowString(argv[i]));
    return arguments;
}

bool IsTerminal(ToolStream stream)
{
    return isatty(stream == ToolStream::Error ? STDERR_FILENO : STDOUT_FILENO) == 1;
}

void WriteToolText(ToolStream stream, const xNarrowString& text)
{
    FILE* file = stream == ToolStream::Error ? stderr : stdout;
    fwrite(text.Begin(), 1, text.Length(), file);
    fflush(file);
}
