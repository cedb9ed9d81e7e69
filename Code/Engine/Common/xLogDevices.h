#pragma once
// The log output object and its devices. The output is created once at start-up and lives
// until the process ends; devices read their settings only while they are created, so threads
// may log without a lock.
#include "Engine/Common/OrderedMap.h"
#include "Engine/Common/xString.h"

#include <cstdint>
#include <cstdio>

class xLogDevice
{
public:
    explicit xLogDevice(const xString& name) : Name(name) {}
    virtual ~xLogDevice() = default;
    // Writes prefix + message; the message already ends with a newline unless it is empty.
    virtual void Serialize(const char* prefix, int32_t level, int32_t category, uint32_t foreground,
                           uint32_t background, const char* message) = 0;

    xString Name;  // the file device: the base path of its files
};

class xLogDeviceFile final : public xLogDevice
{
public:
    xLogDeviceFile(const xString& name, uint8_t singleFile, uint8_t disabled, const xString& fallback = xString());
    ~xLogDeviceFile() override;  // the launcher never destroys it; tests do

    // Opens (truncating) the main file and, unless SingleFile, the category files. A log another
    // running process writes is never opened: this one takes the first free instance name
    // (LogFileName), under Name and then under Fallback, and Name becomes the base it took.
    void OpenFiles();
    void Serialize(const char* prefix, int32_t level, int32_t category, uint32_t foreground,
                   uint32_t background, const char* message) override;

    OrderedMap<uint32_t, std::FILE*> Files;  // only read once the files are open
    uint8_t SingleFile;
    uint8_t Disabled;
    xString Fallback;  // the base path tried when no file can be made under Name

private:
    void OpenCategoryFile(uint32_t category);
};

class xLogDeviceConsole final : public xLogDevice
{
public:
    xLogDeviceConsole(const xString& name, void* console) : xLogDevice(name), Console(console) {}
    void Serialize(const char* prefix, int32_t level, int32_t category, uint32_t foreground,
                   uint32_t background, const char* message) override;

    void* Console;  // the console's output handle; null or invalid when none could be opened
};

class xLogOutput
{
public:
    ~xLogOutput();
    xLogDeviceFile* FileDevice = nullptr;        // levels 2-5
    xLogDeviceConsole* ConsoleDevice = nullptr;  // levels 0-5
};

// File name suffix of a category ("" for the main file, null for an unknown category).
const char* LogCategorySuffix(uint32_t category);
// How many processes may log side by side under one base name.
inline constexpr uint32_t kLogInstanceLimit = 16;
// The base of instance `instance`'s files: the base itself for the first, then base + "0",
// base + "1", ... (as the client folders are numbered).
xString LogInstanceBase(const xString& base, uint32_t instance);
// Whether `fileName` (no folder) is a log file of `baseName` (no folder): any instance, any
// category, letters compared without case.
bool IsLogFileOf(const xString& fileName, const xString& baseName);
// Console attribute for a line: -1 when the level and category keep the current colour.
int ConsoleLevelAttribute(int32_t level, int32_t category);
// Console attribute for explicit foreground and background colour codes.
int ConsoleColourAttribute(uint32_t foreground, uint32_t background);

// Platform parts.
struct LogLocalTime
{
    int Year, Month, Day, Hour, Minute, Second, Millisecond;
};
LogLocalTime GetLogLocalTime();
// For writing, emptied; null on failure, and when another process has it open for writing
// (nothing is emptied then).
std::FILE* OpenLogFile(const xString& path);
xLogDeviceConsole* OpenConsoleDevice();       // opens a console for the process
