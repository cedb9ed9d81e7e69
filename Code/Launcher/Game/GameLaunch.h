#pragma once
// What the launcher hands the game and when it gives up on a game that does not close: the
// executable's place in the client folder, its arguments and command line, and the timing of the
// host's close requests.
#include "Engine/Common/xString.h"

#include <cstdint>

// The game executable inside the client folder (engine form, ending with "/").
xString GameExecutablePath(const xString& clientFolder);

// The game's arguments: the container window's handle as an unsigned decimal number, one space,
// then the login text as exactly one argument (QuoteCommandLineArgument): spaces and quotes in
// the text from the page cannot become arguments of their own.
xString FormatGameArguments(uint64_t containerHandle, const xString& loginText);

// `text` written so that the system's command-line reader (CommandLineToArgvW, the C runtime's
// argv) gives it back as one argument, unchanged: as it is when it holds no blank or quote and
// is not empty; otherwise in double quotes, each quote preceded by a backslash, and backslashes
// doubled where they come before a quote or the closing quote.
xString QuoteCommandLineArgument(const xString& text);

// The command line of the game process: the executable in double quotes, a space, the arguments.
xString FormatGameCommandLine(const xString& executable, const xString& arguments);

// How long a game that announced its end (message 1215) may go on running before it is
// terminated: long enough to finish writing its files.
inline constexpr uint32_t kGameEndGraceSeconds = 5;

enum class CloseRequestOutcome : int32_t
{
    Wait,       // the game is expected to close on its own
    Abandon,    // a second request 5 to 10 s after the first: end the game run without it
    StartOver,  // more than 10 s after the first: the next request starts the timing again
};

// The pending close request: the time of the first request of the current round, if any.
struct CloseRequestTimer
{
    bool Pending = false;
    double FirstRequest = 0.0;
};

// One close request at `now` (seconds): records the first one, then judges the time since it.
CloseRequestOutcome JudgeCloseRequest(CloseRequestTimer& timer, double now);
