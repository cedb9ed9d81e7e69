#pragma once
// The probe target's event log: one UTF-8 line per event, flushed at once so a test reading the
// file sees every event that has happened.
#include "Engine/Common/xString.h"

#include <cstdio>

class TargetLog
{
public:
    TargetLog() = default;
    ~TargetLog();
    TargetLog(const TargetLog&) = delete;
    TargetLog& operator=(const TargetLog&) = delete;

    bool Open(const xString& path);
    void Line(const char* format, ...) __attribute__((format(printf, 2, 3)));

private:
    std::FILE* File_ = nullptr;
};
