#pragma once
// The commands of korvane-publish: each names its options and help text and runs on the parsed
// options, returning the process exit code.
#include "Tools/Common/ToolOptions.h"

enum PublishExitCode : int
{
    ExitOk = 0,
    ExitFailure = 1,  // bad input data, a failed write, or problems found by verify
    ExitUsage = 2,    // bad command line
};

struct PublishCommand
{
    const char* Name;
    const char* Help;
    const OptionSpec* Options;
    size_t OptionCount;
    int (*Run)(const ToolOptions& options);
};

extern const PublishCommand ClientCommand;
extern const PublishCommand VersionsCommand;
extern const PublishCommand FontCommand;
extern const PublishCommand RespackCommand;
extern const PublishCommand VerifyCommand;

// "font FONT.ttf OUT-FOLDER" as "--source FONT.ttf --out OUT-FOLDER/simhei.fnt"; other
// arguments as they are.
xNarrowStringList FontOptionsFromPositional(const xNarrowStringList& arguments);

// "korvane-publish: error: <message>" on standard error; returns `code`.
int ReportError(int code, const xNarrowString& message);
