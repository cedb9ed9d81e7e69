/*
 * Runs the hardware survey on a thread of its own, and holds the helpers that turn raw system
 * facts into the survey's fields. StartHardwareSurvey creates a Survey that is never freed,
 * publishes its record through GEngineContext and CurrentHardwareSurvey, and then starts the
 * thread. SurveyRunnable runs DetectHardware under RunFaultGuarded, with C++ exceptions caught
 * inside, so a throw is logged and a hardware fault is left to the guard. The remaining functions
 * name Windows versions and editions, convert byte counts, count processor relations and choose
 * graphics format checks by vendor.
 */
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xThread.h"
#include "Launcher/LauncherShared/Module/Services/FaultGuard.h"

#include <bitset>

namespace {

// Nothing the probes throw may leave the thread.
void DetectHardwareCatching(HardwareInfo& info)
{
    try {
        DetectHardware(info);
    } catch (...) {
        // This only logs; the thread then ends normally with exit code 0.
        LogMessage(LogLevelWarning, "hardware survey stopped by an unexpected failure");
    }
}

class SurveyRunnable : public Runnable
{
public:
    explicit SurveyRunnable(HardwareInfo& info) : Info_(info) {}
    uint32_t Run() override
    {
        // The lambda captures nothing, so it converts to the plain function pointer
        // RunFaultGuarded takes; the record travels as the context pointer.
        RunFaultGuarded([](void* info) { DetectHardwareCatching(*static_cast<HardwareInfo*>(info)); }, &Info_);
        return 0;
    }

private:
    // Refers to the Info member of the same Survey, which outlives the thread.
    HardwareInfo& Info_;
};

// The survey of this process: the record, its work and its thread live as long as the process.
struct Survey
{
    HardwareInfo Info;
    // Declared after Info, so Info is constructed before Work binds a reference to it.
    SurveyRunnable Work{Info};
    Thread Worker;
};
Survey* gSurvey = nullptr;

}  // namespace

void StartHardwareSurvey()
{
    // The Survey is never deleted, so the thread can write into it for as long as the process
    // runs.
    gSurvey = new Survey();
    // Without an engine context, the record is still reachable through CurrentHardwareSurvey.
    if (GEngineContext)
        GEngineContext->HardwareSurvey = &gSurvey->Info;
    // A failed start only logs; the record then stays as constructed.
    if (!gSurvey->Worker.Start(&gSurvey->Work, u"HardwareSurvey", 0, ThreadPriorityNormal))
        LogMessage(LogLevelWarning, "hardware survey thread could not be started");
}

const HardwareInfo* CurrentHardwareSurvey()
{
    // Null until StartHardwareSurvey has run.
    return gSurvey ? &gSurvey->Info : nullptr;
}

const char16_t* EditionOfProductType(uint32_t productType)
{
    struct Edition
    {
        uint32_t ProductType;
        const char16_t* Text;
    };
    // Product type numbers of GetProductInfo.
    static const Edition editions[] = {
        {0x01, u"Ultimate Edition"},
        {0x02, u"Home Basic Edition"},
        {0x03, u"Home Premium Edition"},
        {0x04, u"Enterprise Edition"},
        {0x0A, u"Enterprise Edition"},
        {0x06, u"Business Edition"},
        {0x07, u"Standard Edition"},
        {0x08, u"Datacenter Edition"},
        {0x09, u"Small Business Server"},
        {0x0B, u"Starter Edition"},
        {0x0C, u"Datacenter Edition (core installation)"},
        {0x0D, u"Standard Edition (core installation)"},
        {0x0E, u"Enterprise Edition (core installation)"},
        {0x0F, u"Enterprise Edition for Itanium-based Systems"},
        {0x11, u"Web Server Edition"},
        {0x12, u"Cluster Server Edition"},
        {0x19, u"Small Business Server Premium Edition"},
        {0x30, u"Professional"},
    };
    // A linear scan: 0x04 and 0x0A both give "Enterprise Edition", 0x30 gives "Professional", and
    // an unlisted type such as 0x05 gives an empty string.
    for (const Edition& edition : editions) {
        if (edition.ProductType == productType)
            return edition.Text;
    }
    return u"";
}

namespace {

constexpr uint32_t SuiteEnterprise = 0x0002;
constexpr uint32_t SuiteDatacenter = 0x0080;
constexpr uint32_t SuitePersonal = 0x0200;
constexpr uint32_t SuiteStorageServer = 0x2000;
constexpr uint32_t SuiteHomeServer = 0x8000;

void DescribeWindows5(const WindowsVersionFacts& facts, xString& name, xString& edition)
{
    // Minor versions other than 0, 1 and 2 keep the caller's unknown-version name and an empty
    // edition.
    if (facts.Minor == 0) {
        name = u"Windows 2000";
        if (facts.Workstation)
            edition = u"Professional";
        else if (facts.SuiteMask & SuiteDatacenter)
            edition = u"Datacenter Server";
        else if (facts.SuiteMask & SuiteEnterprise)
            edition = u"Advanced Server";
        else
            edition = u"Server";
    } else if (facts.Minor == 1) {
        name = u"Windows XP";
        edition = (facts.SuiteMask & SuitePersonal) ? u"Home Edition" : u"Professional";
    } else if (facts.Minor == 2) {
        // The minor-2 checks are ordered: R2 wins over the suite bits, and only a workstation that
        // is also X64 becomes Windows XP. Every remaining case is Windows Server 2003 with no
        // edition.
        if (facts.ServerR2) {
            name = u"Windows Server 2003 R2";
        } else if (facts.SuiteMask & SuiteStorageServer) {
            name = u"Windows Storage Server 2003";
        } else if (facts.SuiteMask & SuiteHomeServer) {
            name = u"Windows Home Server";
        } else if (facts.Workstation && facts.X64) {
            name = u"Windows XP";
            edition = u"Professional x64 Edition";
        } else {
            name = u"Windows Server 2003";
        }
    }
}

}  // namespace

void DescribeWindows(const WindowsVersionFacts& facts, xString& name, xString& edition)
{
    name = u"Windows (unknown version)";
    edition = xString();
    if (facts.Major == 5) {
        DescribeWindows5(facts, name, edition);
        return;
    }
    // Any major version other than 5, 6 or 10 keeps the unknown name and reports only the service
    // pack as the edition.
    if (facts.Major != 6 && facts.Major != 10) {
        edition = facts.ServicePack;
        return;
    }
    struct Release
    {
        uint32_t Major, Minor;
        const char16_t* Workstation;
        const char16_t* Server;
    };
    // The first release the version reaches, newest first.
    static const Release releases[] = {
        {10, 0, u"Windows 10", u"Windows Server Technical Preview"},
        {6, 3, u"Windows 8.1", u"Windows Server 2012 R2"},
        {6, 2, u"Windows 8", u"Windows Server 2012"},
        {6, 1, u"Windows 7", u"Windows Server 2008 R2"},
        {6, 0, u"Windows Vista", u"Windows Server 2008"},
    };
    // Example: 6.4 is below 10.0 but reaches 6.3, so it is named Windows 8.1 or Windows Server
    // 2012 R2. Any 6.x reaches at least 6.0, so for majors 6 and 10 the loop always returns.
    for (const Release& release : releases) {
        if (facts.Major > release.Major || (facts.Major == release.Major && facts.Minor >= release.Minor)) {
            name = facts.Workstation ? release.Workstation : release.Server;
            edition = facts.HasProductInfo ? EditionOfProductType(facts.ProductType) : u"(type unknown)";
            return;
        }
    }
}

xString FormatOsLanguage(const xString& language, const xString& country)
{
    // "en" and "US" give "en-US"; when either part is empty, the result is empty rather than half
    // a tag.
    if (language.IsEmpty() || country.IsEmpty())
        return xString();
    return language + u"-" + country;
}

uint32_t MegabytesOf(uint64_t bytes)
{
    // Truncates, so 1.5 GiB minus one byte gives 1535.
    return uint32_t(bytes >> 20);
}

uint32_t MemoryMegabytesOf(uint64_t bytes)
{
    // Adds 0.1 before truncating, so a size just under a whole number of megabytes rounds up:
    // 4294967295 bytes gives 4096 here but 4095 from MegabytesOf.
    return uint32_t(double(bytes) / 1048576.0 + 0.1);
}

void CountProcessors(const AlignedVector<ProcessorRelation>& relations, HardwareInfo& info)
{
    // Counts are added to what info already holds; they are not reset first.
    for (const ProcessorRelation& relation : relations) {
        switch (relation.Relationship) {
        case ProcessorRelation::Core:
            ++info.Cores;
            // A core's logical processors are the set bits of its mask, so mask 0b1010 adds one
            // core and two logical processors.
            info.LogicalProcessors += uint32_t(std::bitset<64>(relation.Mask).count());
            break;
        case ProcessorRelation::NumaNode:
            ++info.NumaNodes;
            break;
        case ProcessorRelation::Cache:
            // Cache levels other than 1 to 3 are not counted.
            if (relation.CacheLevel == 1)
                ++info.L1Caches;
            else if (relation.CacheLevel == 2)
                ++info.L2Caches;
            else if (relation.CacheLevel == 3)
                ++info.L3Caches;
            break;
        case ProcessorRelation::Package:
            ++info.Packages;
            break;
        default:
            break;
        }
    }
}

uint32_t GpuFormatChecksFor(uint32_t vendorId)
{
    // Every vendor gets these checks; vendor ids 0x10DE and 0x8086 add D24S8 and 0x1002 adds DF24,
    // so vendor 0 gets the base set alone.
    uint32_t checks = GpuRenderA16B16G16R16 | GpuRenderR16F | GpuRenderA16B16G16R16F | GpuRenderR32F |
                      GpuRenderA32B32G32R32F | GpuDepthD16 | GpuDepthIntz | GpuRenderNull;
    if (vendorId == 0x10DE || vendorId == 0x8086)
        checks |= GpuDepthD24S8;
    if (vendorId == 0x1002)
        checks |= GpuDepthDf24;
    return checks;
}
