#pragma once
// The registry of engine services, created once by start-up and never destroyed.
#include "Engine/Common/xString.h"

#include <cstdint>

class xLogOutput;
class FileSystem;
class JobManager;
class xApplication;
struct HardwareInfo;

struct xEngineContext
{
    xLogOutput* Log = nullptr;
    ::FileSystem* FileSystem = nullptr;
    ::JobManager* JobManager = nullptr;    // null until CreateJobSystem runs on first use
    xApplication* Application = nullptr;
    xNarrowString AppName;                // base name of the log file
    xNarrowString FallbackAppName;        // used when no log can be made under AppName (may be empty)
    uint8_t SingleLogFile = 0;            // 1: only the main log file, not the category files
    uint8_t NoLogFile = 0;                // 1: no log file at all
    uint8_t ConsoleLog = 0;               // 1: also a console log device
    HardwareInfo* HardwareSurvey = nullptr;
};

// Null until engine set-up creates it; every user tests for null.
extern xEngineContext* GEngineContext;
