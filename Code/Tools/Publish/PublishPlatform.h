#pragma once
// What the publisher tool needs from the operating system: its arguments as UTF-8, a console
// that shows UTF-8, whether a stream is a terminal, a durable replacing rename, and the size of
// a file on an HTTP server.
#include "Engine/Common/xString.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

// Windows: read from the wide command line, so Traditional Chinese paths survive.
xNarrowStringList GetUtf8Arguments(int argc, char** argv);
// Windows: UTF-8 output code page for the console.
void PrepareConsole();
bool IsTerminal(FILE* stream);
// Flushes `temporary` to disk and moves it over `destination` in one step.
bool ReplaceWithFile(const std::filesystem::path& destination, const std::filesystem::path& temporary,
                     xNarrowString& error);

struct RemoteFileInfo
{
    int64_t Size = -1;      // Content-Length of a HEAD request; -1 when absent
    uint32_t Status = 0;    // HTTP status; 0 when the server could not be reached
};
RemoteFileInfo QueryRemoteFile(const xNarrowString& url);
