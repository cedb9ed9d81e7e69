#pragma once
// What a command-line tool needs from its console: its arguments as UTF-16 (so paths with
// Traditional Chinese survive on Windows too) and whether its output goes to a terminal.
#include "Engine/Common/xString.h"

// The program's arguments without the program name.
xStringList GetToolArguments(int argc, char** argv);
bool IsOutputTerminal();
// Writes UTF-8 text to standard output or standard error as the console expects it.
void WriteToolText(bool toError, const xNarrowString& text);
