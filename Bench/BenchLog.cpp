// The benchmark programs print the modules' log lines to stderr instead of linking the log devices.
#include "Engine/Common/xLog.h"

#include <cstdio>

void LogMessage(int, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}
