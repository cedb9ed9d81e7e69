/*
 * Formats printf-style arguments into one string and writes it with a single WriteToolText call.
 */
#include "Tools/Common/ToolConsole.h"

#include <cstdarg>

void PrintTool(ToolStream stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    xNarrowString text;
    text.FormatV(format, args);
    va_end(args);
    WriteToolText(stream, text);
}
