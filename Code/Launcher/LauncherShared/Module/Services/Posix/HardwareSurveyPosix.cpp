// The native build's survey (tools and tests): the processor, memory and disk figures that
// POSIX offers; the Windows-only probes stay unknown.
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

#include "Engine/Common/xPlatformTime.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

void DetectHardware(HardwareInfo& info)
{
    // uname failing leaves "POSIX" as the platform name.
    utsname system = {};
    info.Platform = uname(&system) == 0 ? Utf8ToUtf16(xNarrowString(system.sysname)) : xString(u"POSIX");
    // This is the build's pointer width, 64 on a 64-bit build, not the system's.
    info.OsBits = sizeof(void*) * 8;
    ApplyCpuid(ReadCpuid(), info);
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    if (processors > 0)
        info.LogicalProcessors = uint32_t(processors);
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        info.MemoryMegabytes = MemoryMegabytesOf(uint64_t(pages) * uint64_t(pageSize));
    struct statvfs disk = {};
    const xNarrowString folder = Utf16ToUtf8(BaseDirectory().IsEmpty() ? xString(u".") : BaseDirectory());
    if (statvfs(folder.CStr(), &disk) == 0) {
        info.DiskTotalMegabytes = MegabytesOf(uint64_t(disk.f_blocks) * disk.f_frsize);
        // f_bfree counts blocks reserved for the superuser too, so it can exceed what the launcher
        // may write.
        info.DiskFreeMegabytes = MegabytesOf(uint64_t(disk.f_bfree) * disk.f_frsize);
    }
    // Release ordering makes every field written above visible to a reader that loads Done with
    // acquire.
    info.Done.store(true, std::memory_order_release);
}
