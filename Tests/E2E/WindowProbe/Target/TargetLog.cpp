/*
 * Appends printf-formatted lines to a file opened in binary append mode and flushes each line;
 * until Open succeeds, Line writes nothing.
 */
#include "TargetLog.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <cstdarg>

TargetLog::~TargetLog()
{
    if (File_ != nullptr)
        std::fclose(File_);
}

bool TargetLog::Open(const xString& path)
{
    File_ = _wfopen(Wide(path), L"ab");
    return File_ != nullptr;
}

void TargetLog::Line(const char* format, ...)
{
    if (File_ == nullptr)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(File_, format, args);
    va_end(args);
    std::fputc('\n', File_);
    std::fflush(File_);
}
