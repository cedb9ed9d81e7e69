#pragma once
// The subcommands of korvane-publish; each takes the arguments after its name and returns the
// process exit code.
#include "Engine/Common/xString.h"
#include "Tools/Publish/PublishArgs.h"

enum PublishExitCode : int
{
    ExitOk = 0,
    ExitFailure = 1,  // bad input data, a failed write, or problems found by verify
    ExitUsage = 2,    // bad command line
};

int RunClientCommand(const xNarrowStringList& arguments);
int RunVersionsCommand(const xNarrowStringList& arguments);
int RunFontCommand(const xNarrowStringList& arguments);
int RunRespackCommand(const xNarrowStringList& arguments);
int RunVerifyCommand(const xNarrowStringList& arguments);

// "korvane-publish: error: <message>" on standard error; returns `code`.
int ReportError(int code, const xNarrowString& message);
// Parses the options; prints `help` and returns true with `exitCode` set when help was asked
// for or the command line is wrong.
bool ParseOrExit(CommandArgs& args, const xNarrowStringList& arguments, const OptionSpec* specs, size_t specCount,
                 const char* help, int& exitCode);
