// The log's POSIX parts: local time, log files and standard output as the console.
#include "Engine/Common/xLogDevices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

LogLocalTime GetLogLocalTime()
{
    timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local = {};
    localtime_r(&now.tv_sec, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
            int(now.tv_nsec / 1000000)};
}

// An advisory lock stands in for Windows' sharing: a log locked by another process is left whole.
std::FILE* OpenLogFile(const xString& path)
{
    const int fd = open(Utf16ToUtf8(path).CStr(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || ftruncate(fd, 0) != 0) {
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file)
        close(fd);
    return file;
}

xLogDeviceConsole* OpenConsoleDevice()
{
    return new xLogDeviceConsole(xString(u"ORrEngine Console"), stdout);
}

// Standard output shows no colours; the line goes out in one write like the file's.
void xLogDeviceConsole::Serialize(const char* prefix, int32_t, int32_t, uint32_t, uint32_t, const char* message)
{
    std::FILE* out = static_cast<std::FILE*>(Console);
    if (!out)
        return;
    size_t prefixLength = std::strlen(prefix);
    size_t messageLength = std::strlen(message);
    std::unique_ptr<char[]> line(new char[prefixLength + messageLength]);
    std::memcpy(line.get(), prefix, prefixLength);
    std::memcpy(line.get() + prefixLength, message, messageLength);
    std::fwrite(line.get(), 1, prefixLength + messageLength, out);
    std::fflush(out);
}
