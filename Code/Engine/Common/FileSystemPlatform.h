#pragma once
// What the portable part of the file system layer needs from each platform's file.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xString.h"

#include <cstdint>

// The separator of the system form of a path ("\" on Windows, "/" on POSIX).
extern const char16_t SystemPathSeparator;

// "/" separators, "." and ".." resolved, a closing "/"; the empty path stays empty.
xString ForwardDirectoryPath(const xString& path);

// Ticks of the engine's calendar (100 ns since 0001-01-01) at the two system epochs.
constexpr int64_t TicksAt1601 = 504911232000000000LL;  // Windows file times
constexpr int64_t TicksAt1970 = 621355968000000000LL;  // POSIX times

// Version numbers of the running build, read by ReadLauncherVersion.
void StoreLauncherVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision);
void StoreLauncherVersionNumber(uint32_t version);

// The well-known folders as the system reports them (any separators); cached by the callers.
xString QueryModulePath();
xString QueryAppDataFolder();

// The name of the last component of `systemPath` as stored on disk (first match when several
// differ only in letter case); empty when nothing matches.
xString QueryStoredName(const xString& systemPath);

// The platform writers' base: plain and positioned writes are one loop, at the position (offset
// -1) or at a given offset.
class PositionedWriter : public FileHandle
{
public:
    bool Write(const void* source, int64_t count) override { return WriteFrom(-1, source, count); }
    bool WriteAt(uint64_t offset, const void* source, int64_t count) override
    {
        return WriteFrom(int64_t(offset), source, count);
    }

protected:
    virtual bool WriteFrom(int64_t offset, const void* source, int64_t count) = 0;
};
