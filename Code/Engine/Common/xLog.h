#pragma once
// The launcher log: one printf-style call formats a line, prefixes the local time and a
// ten-character level label, and hands it to the file and console devices the level selects.
#include <cstdarg>
#include <cstdint>

class xLogOutput;

enum LogLevel : int
{
    LogLevelVerbose = 0,   // console only
    LogLevelDebug = 1,     // console only
    LogLevelLog = 2,       // "Log:      "
    LogLevelWarning = 3,   // "Warning:  "
    LogLevelError = 4,     // "Error:    "
    LogLevelCritical = 5,  // "Critical: "
};

void LogPrintf(xLogOutput* output, int withTime, int level, int category, uint32_t foreground,
               uint32_t background, const char* format, ...);
void LogPrintfV(xLogOutput* output, int withTime, int level, int category, uint32_t foreground,
                uint32_t background, const char* format, va_list args);

// The launcher's usual call: time prefix, category 0, default colours; skipped when the engine
// context or its log does not exist yet.
void LogMessage(int level, const char* format, ...);
#define KLOG(...) LogMessage(LogLevelLog, __VA_ARGS__)
#define KLOG_ERROR(...) LogMessage(LogLevelError, __VA_ARGS__)

// Creates the log output object (no devices yet).
xLogOutput* CreateLogOutput();
// Creates the file device (and the console device when the context asks for it) from
// GEngineContext's AppName, SingleLogFile, NoLogFile and ConsoleLog.
void CreateLogDevices(xLogOutput* output);
