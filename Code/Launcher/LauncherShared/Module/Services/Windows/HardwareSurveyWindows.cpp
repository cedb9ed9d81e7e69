// The hardware survey over Win32: version and edition, language, processor, disk, memory and
// power. Functions that older systems lack are looked up at run time; any call that fails leaves
// its fields unknown.
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/Services/Windows/HardwareGpuWindows.h"

#include <windows.h>

#include <vector>

// The build stops if the SDK's product type constants differ from the numbers the edition table
// expects.
static_assert(PRODUCT_ULTIMATE == 0x01 && PRODUCT_ENTERPRISE_SERVER == 0x0A && PRODUCT_WEB_SERVER == 0x11 &&
                  PRODUCT_SMALLBUSINESS_SERVER_PREMIUM == 0x19 && PRODUCT_PROFESSIONAL == 0x30,
              "the edition table uses the system's product type numbers");

namespace {

// Uses the module if it is already loaded and loads it otherwise; it is never unloaded. A missing
// module or function gives null.
template <typename Function>
Function LookUp(const wchar_t* module, const char* name)
{
    HMODULE handle = GetModuleHandleW(module);
    if (!handle)
        handle = LoadLibraryW(module);
    return handle ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(handle, name))) : nullptr;
}

bool Is64BitWindows()
{
    // Worked out once per process.
    static const bool is64 = [] {
        using Wow64Directory = UINT(WINAPI*)(LPSTR, UINT);
        auto wow64Directory = LookUp<Wow64Directory>(L"kernel32.dll", "GetSystemWow64DirectoryA");
        if (!wow64Directory)
            return false;
        char folder[MAX_PATH];
        // The call fails with ERROR_CALL_NOT_IMPLEMENTED only on 32-bit Windows, so any other
        // outcome counts as 64-bit. A missing function counts as 32-bit.
        return wow64Directory(folder, MAX_PATH) != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED;
    }();
    return is64;
}

// The real version numbers (GetVersionExW reports 6.2 to programs that do not declare newer
// systems), with the rest of the record from GetVersionExW.
bool ReadVersion(OSVERSIONINFOEXW& version)
{
    // The record is zeroed and its size is set before the call, as GetVersionExW requires.
    version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)))
        return false;
    using RtlGetVersionFunction = LONG(WINAPI*)(OSVERSIONINFOEXW*);
    // Only the major and minor numbers are replaced; service pack, suite and product type stay as
    // GetVersionExW gave them.
    if (auto rtlGetVersion = LookUp<RtlGetVersionFunction>(L"ntdll.dll", "RtlGetVersion")) {
        OSVERSIONINFOEXW real = {};
        real.dwOSVersionInfoSize = sizeof(real);
        if (rtlGetVersion(&real) == 0) {
            version.dwMajorVersion = real.dwMajorVersion;
            version.dwMinorVersion = real.dwMinorVersion;
        }
    }
    return true;
}

void GetWindowsInfo(HardwareInfo& info, uint32_t& major)
{
    // The default name stays when the version cannot be read. major then stays 0, so the graphics
    // probe is not asked about Direct3D 11.
    info.OsName = u"Windows (unknown version)";
    SYSTEM_INFO system = {};
    // On 64-bit Windows the native call makes even a 32-bit process see the AMD64 architecture
    // that facts.X64 tests.
    if (Is64BitWindows())
        GetNativeSystemInfo(&system);
    else
        GetSystemInfo(&system);
    OSVERSIONINFOEXW version;
    if (!ReadVersion(version))
        return;
    WindowsVersionFacts facts;
    facts.Major = version.dwMajorVersion;
    facts.Minor = version.dwMinorVersion;
    facts.Workstation = version.wProductType == VER_NT_WORKSTATION;
    facts.SuiteMask = version.wSuiteMask;
    facts.ServerR2 = GetSystemMetrics(SM_SERVERR2) != 0;
    facts.X64 = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
    facts.ServicePack = FromWide(version.szCSDVersion);
    using ProductInfoFunction = BOOL(WINAPI*)(DWORD, DWORD, DWORD, DWORD, PDWORD);
    if (auto productInfo = LookUp<ProductInfoFunction>(L"kernel32.dll", "GetProductInfo")) {
        DWORD type = 0;
        // HasProductInfo is set as soon as the function exists, even when the call fails and
        // ProductType keeps its default.
        facts.HasProductInfo = true;
        if (productInfo(version.dwMajorVersion, version.dwMinorVersion, version.wServicePackMajor,
                        version.wServicePackMinor, &type))
            facts.ProductType = type;
    }
    DescribeWindows(facts, info.OsName, info.OsEdition);
    major = facts.Major;
}

void GetOsLanguage(HardwareInfo& info)
{
    const LCID locale = GetSystemDefaultLCID();
    wchar_t language[9] = {};
    wchar_t country[9] = {};
    // Both names must be read; otherwise OsLanguage keeps its earlier value.
    if (GetLocaleInfoW(locale, LOCALE_SISO639LANGNAME, language, 9) > 0 &&
        GetLocaleInfoW(locale, LOCALE_SISO3166CTRYNAME, country, 9) > 0)
        info.OsLanguage = FormatOsLanguage(FromWide(language), FromWide(country));
}

void GetCpuInfo(HardwareInfo& info)
{
    ApplyCpuid(ReadCpuid(), info);
    using ProcessorInformationFunction = BOOL(WINAPI*)(PSYSTEM_LOGICAL_PROCESSOR_INFORMATION, PDWORD);
    auto processorInformation =
        LookUp<ProcessorInformationFunction>(L"kernel32.dll", "GetLogicalProcessorInformation");
    if (!processorInformation)
        return;
    // Starts with one entry. On ERROR_INSUFFICIENT_BUFFER, bytes holds the size needed, and the
    // buffer grows to that plus one entry: 320 bytes needed with 32-byte entries gives 11 entries
    // of 352 bytes. Up to eight tries are made.
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(1);
    DWORD bytes = DWORD(entries.size() * sizeof(entries[0]));
    bool read = false;
    for (int attempt = 0; attempt < 8 && !read; ++attempt) {
        if (processorInformation(entries.data(), &bytes)) {
            read = true;
        } else if (GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
            entries.resize(bytes / sizeof(entries[0]) + 1);
            bytes = DWORD(entries.size() * sizeof(entries[0]));
        } else {
            return;
        }
    }
    if (!read)
        return;
    AlignedVector<ProcessorRelation> relations;
    // The entry count comes from the bytes written, not from the vector's size, so the spare slot
    // is never read.
    for (size_t i = 0; i < bytes / sizeof(entries[0]); ++i) {
        const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry = entries[i];
        // The cache level stays 0 except on cache entries.
        ProcessorRelation relation{uint32_t(entry.Relationship), uint64_t(entry.ProcessorMask), 0};
        if (entry.Relationship == RelationCache)
            relation.CacheLevel = entry.Cache.Level;
        relations.PushBack(relation);
    }
    CountProcessors(relations, info);
}

void GetHardDriveInfo(HardwareInfo& info)
{
    ULARGE_INTEGER total = {};
    ULARGE_INTEGER totalFree = {};
    // The sizes are those of the volume holding BaseDirectory. The free size is all free space on
    // the volume, not the caller's quota, which is not asked for.
    if (GetDiskFreeSpaceExW(Wide(BaseDirectory()), nullptr, &total, &totalFree)) {
        info.DiskTotalMegabytes = MegabytesOf(total.QuadPart);
        info.DiskFreeMegabytes = MegabytesOf(totalFree.QuadPart);
    }
}

void GetMemory(HardwareInfo& info)
{
    MEMORYSTATUSEX status = {};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        info.MemoryMegabytes = MemoryMegabytesOf(status.ullTotalPhys);
}

// One entry of the processor power information (the system's layout).
struct ProcessorPower
{
    // Must match the system's layout of one entry, because the buffer is handed to
    // CallNtPowerInformation as it is.
    ULONG Number;
    ULONG MaxMhz;
    ULONG CurrentMhz;
    ULONG MhzLimit;
    ULONG MaxIdleState;
    ULONG CurrentIdleState;
};

void GetPower(HardwareInfo& info)
{
    using PowerInformationFunction = LONG(WINAPI*)(int, PVOID, ULONG, PVOID, ULONG);
    auto powerInformation = LookUp<PowerInformationFunction>(L"powrprof.dll", "CallNtPowerInformation");
    if (!powerInformation)
        return;
    constexpr int SystemPowerCapabilitiesLevel = 4;
    constexpr int ProcessorInformationLevel = 11;
    SYSTEM_POWER_CAPABILITIES capabilities = {};
    // The battery flag is set only when batteries are present and not short-term.
    if (powerInformation(SystemPowerCapabilitiesLevel, nullptr, 0, &capabilities, sizeof(capabilities)) == 0 &&
        capabilities.SystemBatteriesPresent && !capabilities.BatteriesAreShortTerm)
        info.Flags |= HardwareFlagBattery;
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    // One entry per processor, with at least one. Only processor 0's maximum is used: 2800 MHz
    // gives 2.8.
    std::vector<ProcessorPower> processors(system.dwNumberOfProcessors > 0 ? system.dwNumberOfProcessors : 1);
    if (powerInformation(ProcessorInformationLevel, nullptr, 0, processors.data(),
                         ULONG(processors.size() * sizeof(ProcessorPower))) == 0)
        info.CpuGigahertz = float(processors[0].MaxMhz) * 0.001f;
}

}  // namespace

void DetectHardware(HardwareInfo& info)
{
    info.Platform = u"Windows";
    uint32_t major = 0;
    GetWindowsInfo(info, major);
    // Follows the system's word size, not the process's.
    info.OsBits = Is64BitWindows() ? 64 : 32;
    GetOsLanguage(info);
    GetCpuInfo(info);
    // Versions from 6 up ask the probe about Direct3D 11 as well.
    GetGpuInfo(info, major >= 6);
    GetHardDriveInfo(info);
    GetMemory(info);
    GetPower(info);
    // Stored last with release order, so a reader that loads Done with acquire order sees every
    // field written above.
    info.Done.store(true, std::memory_order_release);
}
