#pragma once
// What a command-line tool needs from its console: its arguments as UTF-8 (read from the wide
// command line on Windows, so paths with Traditional Chinese survive), whether an output stream
// is a terminal, and UTF-8 text written so that the console shows it.
#include "Engine/Common/xString.h"

enum class ToolStream
{
    Out,
    Error,
};

// The program's arguments without the program name.
xNarrowStringList GetToolArguments(int argc, char** argv);
bool IsTerminal(ToolStream stream);
void WriteToolText(ToolStream stream, const xNarrowString& text);
// printf-style WriteToolText.
void PrintTool(ToolStream stream, const char* format, ...);
