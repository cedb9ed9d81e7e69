// The hardware survey: its pure rules (names and editions, language text, sizes, processor
// counts, CPUID features, format checks per vendor), the survey thread, and the fault guard.
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xThread.h"
#include "Launcher/LauncherShared/Module/Services/FaultGuard.h"
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// Copies the code units so EXPECT_EQ can compare and print them.
std::u16string Text(const xString& s) { return std::u16string(s.Begin(), s.End()); }

TEST(EditionOfProductType, NamesTheKnownTypesOnly)
{
    // Only listed types have a name, and distinct types may share one; as the last two cases show,
    // any other type gives empty text.
    EXPECT_EQ(std::u16string(EditionOfProductType(0x01)), u"Ultimate Edition");
    EXPECT_EQ(std::u16string(EditionOfProductType(0x04)), u"Enterprise Edition");
    EXPECT_EQ(std::u16string(EditionOfProductType(0x0A)), u"Enterprise Edition");
    EXPECT_EQ(std::u16string(EditionOfProductType(0x0E)), u"Enterprise Edition (core installation)");
    EXPECT_EQ(std::u16string(EditionOfProductType(0x19)), u"Small Business Server Premium Edition");
    EXPECT_EQ(std::u16string(EditionOfProductType(0x30)), u"Professional");
    EXPECT_EQ(std::u16string(EditionOfProductType(0x05)), u"");  // Home Basic N: none
    EXPECT_EQ(std::u16string(EditionOfProductType(0x65)), u"");  // Core (Windows 10 Home): none
}

struct WindowsCase
{
    const char* Name;
    WindowsVersionFacts Facts;
    const char16_t* OsName;
    const char16_t* Edition;
};

// Every case starts with product info present, product type 0x03 and "Service Pack 9", so the
// expected editions show where each of these is used.
WindowsVersionFacts Facts(uint32_t major, uint32_t minor, bool workstation = true, uint32_t suite = 0)
{
    WindowsVersionFacts facts;
    facts.Major = major;
    facts.Minor = minor;
    facts.Workstation = workstation;
    facts.SuiteMask = suite;
    facts.HasProductInfo = true;
    facts.ProductType = 0x03;
    facts.ServicePack = u"Service Pack 9";
    return facts;
}

// Takes the facts by value, applies the change to that copy and returns it, so one case can alter
// a single field; captureless lambdas convert to the function pointer.
WindowsVersionFacts With(WindowsVersionFacts facts, void (*change)(WindowsVersionFacts&))
{
    change(facts);
    return facts;
}

class WindowsName : public testing::TestWithParam<WindowsCase> {};

TEST_P(WindowsName, ComesFromTheVersionAndTheProduct)
{
    const WindowsCase& c = GetParam();
    xString name, edition;
    DescribeWindows(c.Facts, name, edition);
    EXPECT_EQ(Text(name), c.OsName);
    EXPECT_EQ(Text(edition), c.Edition);
}

// Versions 6.x and 10.0 take their edition from the product type. Versions the survey does not
// name (11.0, 4.10) fall back to the service pack text, and missing product info reads "(type
// unknown)". Editions for 5.x come from the suite mask, the workstation flag and the X64 and
// ServerR2 fields. The last argument names each instance after Name, which must stay alphanumeric
// and unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowsName,
    testing::Values(
        WindowsCase{"Windows7", Facts(6, 1), u"Windows 7", u"Home Premium Edition"},
        WindowsCase{"Server2012R2", Facts(6, 3, false), u"Windows Server 2012 R2", u"Home Premium Edition"},
        WindowsCase{"Windows10", Facts(10, 0), u"Windows 10", u"Home Premium Edition"},
        WindowsCase{"NewerThanTen", Facts(11, 0), u"Windows (unknown version)", u"Service Pack 9"},
        WindowsCase{"NoProductInfo", With(Facts(6, 0), [](WindowsVersionFacts& f) { f.HasProductInfo = false; }),
                    u"Windows Vista", u"(type unknown)"},
        WindowsCase{"Windows2000Datacenter", Facts(5, 0, false, 0x80), u"Windows 2000", u"Datacenter Server"},
        WindowsCase{"Windows2000Workstation", Facts(5, 0, true, 0x80), u"Windows 2000", u"Professional"},
        WindowsCase{"XpHome", Facts(5, 1, true, 0x200), u"Windows XP", u"Home Edition"},
        WindowsCase{"XpX64", With(Facts(5, 2), [](WindowsVersionFacts& f) { f.X64 = true; }), u"Windows XP",
                    u"Professional x64 Edition"},
        WindowsCase{"Server2003R2", With(Facts(5, 2, false), [](WindowsVersionFacts& f) { f.ServerR2 = true; }),
                    u"Windows Server 2003 R2", u""},
        WindowsCase{"HomeServer", Facts(5, 2, false, 0x8000), u"Windows Home Server", u""},
        WindowsCase{"Windows98", Facts(4, 10), u"Windows (unknown version)", u"Service Pack 9"}),
    [](const testing::TestParamInfo<WindowsCase>& info) { return std::string(info.param.Name); });

TEST(HardwareFigures, LanguageTextAndSizes)
{
    // An empty language or an empty region gives empty text rather than half a code.
    EXPECT_EQ(Text(FormatOsLanguage(xString(u"zh"), xString(u"TW"))), u"zh-TW");
    EXPECT_EQ(Text(FormatOsLanguage(xString(u"zh"), xString())), u"");
    EXPECT_EQ(Text(FormatOsLanguage(xString(), xString(u"TW"))), u"");

    // MegabytesOf truncates: one byte short of a megabyte gives 0.
    EXPECT_EQ(MegabytesOf((uint64_t(1) << 20) - 1), 0u);
    EXPECT_EQ(MegabytesOf(uint64_t(500) << 30), 512000u);
    // Memory rounds up only what lies within a tenth of a megabyte below the next.
    EXPECT_EQ(MemoryMegabytesOf(uint64_t(8191) * 1048576 + 943718), 8191u);
    // 943718 lies below 0.9 x 1048576 = 943718.4, so it stays 8191; one byte more crosses that
    // line and rounds up to 8192.
    EXPECT_EQ(MemoryMegabytesOf(uint64_t(8191) * 1048576 + 943719), 8192u);
}

TEST(CountProcessors, CountsCoresThreadsCachesAndNodes)
{
    AlignedVector<ProcessorRelation> relations;
    relations.PushBack({ProcessorRelation::Package, 0xF, 0});
    relations.PushBack({ProcessorRelation::NumaNode, 0xF, 0});
    // Logical processors are the set bits of the core masks: 0x3 and 0xC give two each, four in
    // all.
    relations.PushBack({ProcessorRelation::Core, 0x3, 0});   // two threads
    relations.PushBack({ProcessorRelation::Core, 0xC, 0});
    // Caches are counted per level (two of level 1, one each of 2 and 3); the level 4 entry and
    // the unknown kind 7 change no tested count.
    for (uint32_t level : {1u, 1u, 2u, 3u, 4u})
        relations.PushBack({ProcessorRelation::Cache, 0, level});
    relations.PushBack({7, 0, 0});  // a kind the survey does not know
    HardwareInfo info;
    CountProcessors(relations, info);
    EXPECT_EQ(info.Packages, 1u);
    EXPECT_EQ(info.NumaNodes, 1u);
    EXPECT_EQ(info.Cores, 2u);
    EXPECT_EQ(info.LogicalProcessors, 4u);
    EXPECT_EQ(info.L1Caches, 2u);
    EXPECT_EQ(info.L2Caches, 1u);
    EXPECT_EQ(info.L3Caches, 1u);
}

TEST(ApplyCpuid, ReadsVendorBrandFeaturesAndTheSavedState)
{
    CpuidFacts cpuid;
    // The vendor text is EBX, EDX, ECX in that order, which gives "GenuineIntel".
    std::memcpy(&cpuid.VendorEbx, "Genu", 4);
    std::memcpy(&cpuid.VendorEdx, "ineI", 4);
    std::memcpy(&cpuid.VendorEcx, "ntel", 4);
    // The 27 bytes copy the 26 characters and their terminating NUL.
    std::memcpy(cpuid.Brand, "Korvane Test CPU @ 3.00GHz", 27);
    cpuid.Leaf1Eax = 0x906EA;
    cpuid.Leaf1Edx = 1u << 26;                              // SSE2
    cpuid.Leaf1Ecx = (1u << 27) | (1u << 28);               // OSXSAVE, AVX
    cpuid.Leaf7Ebx = 1u << 5;                               // AVX2
    // The upper 16 bits give the L2 size in kilobytes (256), and the low bits give the line size
    // (64).
    cpuid.Extended6Ecx = (256u << 16) | 64u;
    cpuid.Xcr0 = 0x7;                                       // x87, SSE and AVX state saved
    HardwareInfo info;
    ApplyCpuid(cpuid, info);
    EXPECT_EQ(Text(info.CpuVendor), u"GenuineIntel");
    EXPECT_EQ(Text(info.CpuBrand), u"Korvane Test CPU @ 3.00GHz");
    EXPECT_EQ(info.CpuSignature, 0x906EAu);
    // The OSXSAVE and AVX bits from leaf 1 and the AVX2 bit from leaf 7 all land in the first
    // feature word beside SSE2.
    EXPECT_EQ(info.CpuFeatures[0], uint32_t(CpuSse2 | CpuOsXsave | CpuAvx | CpuAvx2));
    EXPECT_EQ(info.CpuFeatures[1], uint32_t(CpuOsAvxState));
    EXPECT_EQ(info.L2Kilobytes, 256u);
    EXPECT_EQ(info.L2LineSize, 64u);

    // AVX present but the system does not save its registers: no AVX state.
    cpuid.Xcr0 = 0x3;
    // The same record is applied again and the second word then reads 0, so ApplyCpuid rewrites
    // that word rather than adding to it.
    ApplyCpuid(cpuid, info);
    EXPECT_EQ(info.CpuFeatures[1], 0u);
}

TEST(GpuFormatChecksFor, AddsTheVendorsOwnDepthFormats)
{
    // An unknown vendor gets only the common checks, without either depth format; 0x10DE and
    // 0x8086 add D24S8, and 0x1002 adds DF24.
    const uint32_t common = GpuFormatChecksFor(0x1234);
    EXPECT_FALSE(common & (GpuDepthD24S8 | GpuDepthDf24));
    EXPECT_EQ(GpuFormatChecksFor(0x10DE), common | GpuDepthD24S8);
    EXPECT_EQ(GpuFormatChecksFor(0x8086), common | GpuDepthD24S8);
    EXPECT_EQ(GpuFormatChecksFor(0x1002), common | GpuDepthDf24);
}

TEST(HardwareSurvey, RunsOnItsOwnThreadAndSetsDoneLast)
{
    xEngineContext context;
    xEngineContext* previous = GEngineContext;
    // The global context points at a local one only while the survey starts, so its record lands
    // here, and the global is restored for other tests.
    GEngineContext = &context;
    StartHardwareSurvey();
    GEngineContext = previous;
    ASSERT_NE(context.HardwareSurvey, nullptr);
    EXPECT_EQ(context.HardwareSurvey, CurrentHardwareSurvey());
    const HardwareInfo& info = *context.HardwareSurvey;
    // Polls Done with acquire ordering for up to 600 x 100 ms, or 60 s, before reading any other
    // field.
    for (int i = 0; i < 600 && !info.Done.load(std::memory_order_acquire); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(info.Done.load(std::memory_order_acquire));
    EXPECT_FALSE(info.Platform.IsEmpty());
    EXPECT_GT(info.MemoryMegabytes, 0u);
    EXPECT_TRUE(info.OsBits == 32 || info.OsBits == 64);
}

// A fault on a guarded thread is logged and ends the process. The death test runs this program
// again for the statement; the child writes its log into the current (build) folder, which the
// parent shares, so the parent can read the line.
TEST(FaultGuard, AFaultIsLoggedAndEndsTheProcess)
{
    if (!FaultGuardCatchesFaults())
        GTEST_SKIP() << "a guarded fault is logged only on Windows";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const logFile = "FaultGuardTest.txt";
    // Removing the log first keeps an earlier run's file from satisfying the final search.
    std::remove(logFile);
    // The expected exit code is the same code the logged line names; reaching std::exit(0) would
    // give 0 and fail. The empty pattern accepts any stderr output.
    EXPECT_EXIT(
        {
            static xEngineContext context;
            context.AppName = xNarrowString("FaultGuardTest");
            context.SingleLogFile = 1;
            GEngineContext = &context;
            context.Log = CreateLogOutput();
            CreateLogDevices(context.Log);
            std::thread([] {
                RunFaultGuarded(
                    [](void*) {
                        // Writing through address 16 faults; volatile keeps the store from being
                        // dropped.
                        volatile uintptr_t address = 16;
                        *reinterpret_cast<volatile int*>(address) = 1;
                    },
                    nullptr);
            }).join();
            std::exit(0);  // not reached
        },
        testing::ExitedWithCode(int(0xC0000005)), "");
    // Read in binary and removed afterwards, so the file does not outlive the test.
    std::ifstream file(logFile, std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::remove(logFile);
    EXPECT_NE(log.find("Critical: hardware probe failed with exception 0xC0000005; the launcher ends"), std::string::npos)
        << log;
}

TEST(FaultGuard, GuardedWorkThatReturnsRunsToItsEnd)
{
    int calls = 0;
    // The work gets the pointer passed beside it; a count of one shows the guard runs it exactly
    // once and returns normally.
    RunFaultGuarded([](void* count) { ++*static_cast<int*>(count); }, &calls);
    EXPECT_EQ(calls, 1);
}

}  // namespace
