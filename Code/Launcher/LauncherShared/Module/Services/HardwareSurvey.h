#pragma once
// The hardware survey: one record of the machine (system, language, processor, memory, disk,
// power, graphics adapter) filled once by a thread of its own that platform start-up starts.
// Nothing in the launcher reads it; every probe that fails leaves its fields unknown (empty or
// zero) and the survey goes on.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <atomic>
#include <cstdint>

enum HardwareFlag : uint32_t
{
    HardwareFlagBattery = 1u << 0,          // batteries present and not short-term
    HardwareFlagDirect3D11 = 1u << 2,       // a Direct3D 11 device can be created
    HardwareFlagShaderModel3 = 1u << 3,     // vertex and pixel shader 3.0 or higher
};

struct HardwareInfo
{
    xString Platform;
    xString OsName;
    xString OsEdition;
    uint32_t OsBits = 0;
    xString OsLanguage;             // "zh-TW"; empty when unknown
    uint32_t DiskTotalMegabytes = 0;
    uint32_t DiskFreeMegabytes = 0;
    uint32_t MemoryMegabytes = 0;
    uint32_t NumaNodes = 0, Packages = 0, Cores = 0, LogicalProcessors = 0;
    float CpuGigahertz = 0;
    xString CpuVendor;
    xString CpuBrand;
    uint32_t CpuSignature = 0;
    uint32_t CpuFeatures[2] = {};   // CpuFeature bits
    uint32_t L1Caches = 0, L2Caches = 0, L3Caches = 0;
    uint32_t L2LineSize = 0, L2Kilobytes = 0;
    uint32_t GpuFormats = 0;        // GpuFormatCheck bits
    uint32_t Flags = 0;             // HardwareFlag bits
    xNarrowString GpuDescription;   // at most 63 characters
    uint32_t GpuVendorId = 0, GpuDeviceId = 0;
    uint32_t VideoMemoryMegabytes = 0;
    std::atomic<bool> Done{false};  // set last (release); a reader waits for it (acquire)
};

// Creates the record, stores it in the engine context and starts the survey thread.
void StartHardwareSurvey();
// The record of the last survey started (null before); read its fields only once Done is set.
const HardwareInfo* CurrentHardwareSurvey();
// The survey itself (platform file): fills the record, then sets Done.
void DetectHardware(HardwareInfo& info);

// ---- Pure parts of the survey, shared by the platform files ----

// The edition text for a GetProductInfo product type; empty for types without one.
const char16_t* EditionOfProductType(uint32_t productType);

// What the system reports about its version.
struct WindowsVersionFacts
{
    uint32_t Major = 0, Minor = 0;
    bool Workstation = true;        // product type VER_NT_WORKSTATION
    uint32_t SuiteMask = 0;
    bool ServerR2 = false;          // GetSystemMetrics(SM_SERVERR2) != 0
    bool X64 = false;               // native processor architecture AMD64
    bool HasProductInfo = false;    // GetProductInfo exists
    uint32_t ProductType = 0;       // its answer
    xString ServicePack;
};
// The name and edition the survey records ("Windows 7", "Home Premium Edition").
void DescribeWindows(const WindowsVersionFacts& facts, xString& name, xString& edition);

// "<language>-<country>" (ISO 639 and ISO 3166); empty when either is unknown (empty).
xString FormatOsLanguage(const xString& language, const xString& country);
// Whole megabytes of a byte count (bytes shifted right by 20, kept to 32 bits).
uint32_t MegabytesOf(uint64_t bytes);
// Physical memory in megabytes: bytes / 1048576 + 0.1, truncated.
uint32_t MemoryMegabytesOf(uint64_t bytes);

// One entry of the logical processor information.
struct ProcessorRelation
{
    enum Kind : uint32_t { Core = 0, NumaNode = 1, Cache = 2, Package = 3 };
    uint32_t Relationship;
    uint64_t Mask;        // logical processors of a core
    uint32_t CacheLevel;  // 1, 2 or 3 for a cache
};
void CountProcessors(const AlignedVector<ProcessorRelation>& relations, HardwareInfo& info);

// CPUID registers the survey reads; zero for leaves the processor does not have.
struct CpuidFacts
{
    uint32_t MaxLeaf = 0, MaxExtendedLeaf = 0;
    uint32_t VendorEbx = 0, VendorEdx = 0, VendorEcx = 0;
    uint32_t Leaf1Eax = 0, Leaf1Ecx = 0, Leaf1Edx = 0;
    uint32_t Leaf7Ebx = 0, Leaf7Ecx = 0;
    uint32_t Extended1Ecx = 0, Extended1Edx = 0;
    uint32_t Extended6Ecx = 0;
    uint32_t Brand[12] = {};       // leaves 0x80000002..4, EAX EBX ECX EDX each
    uint64_t Xcr0 = 0;             // only read when the system enabled XSAVE
};
enum CpuFeature : uint32_t
{
    CpuMmx = 1u << 0, CpuSse = 1u << 1, CpuSse2 = 1u << 2, CpuSse3 = 1u << 3, CpuSsse3 = 1u << 4,
    CpuSse41 = 1u << 5, CpuSse42 = 1u << 6, CpuPopcnt = 1u << 7, CpuAes = 1u << 8, CpuAvx = 1u << 9,
    CpuFma = 1u << 10, CpuF16c = 1u << 11, CpuAvx2 = 1u << 12, CpuBmi1 = 1u << 13, CpuBmi2 = 1u << 14,
    CpuAvx512F = 1u << 15, CpuAvx512Dq = 1u << 16, CpuAvx512Bw = 1u << 17, CpuAvx512Vl = 1u << 18,
    CpuAvx512Cd = 1u << 19, CpuSha = 1u << 20, CpuLzcnt = 1u << 21, CpuSse4a = 1u << 22, CpuLongMode = 1u << 23,
    CpuNx = 1u << 24, CpuCx16 = 1u << 25, CpuOsXsave = 1u << 26,
    // In the second word: what the system saves on a thread switch.
    CpuOsAvxState = 1u << 0, CpuOsAvx512State = 1u << 1,
};
// Fills vendor, brand, signature, features and the L2 figures from the registers.
void ApplyCpuid(const CpuidFacts& cpuid, HardwareInfo& info);
// Reads the registers of this processor (zeros where there is no CPUID).
CpuidFacts ReadCpuid();

enum GpuFormatCheck : uint32_t
{
    GpuRenderA16B16G16R16 = 1u << 0, GpuRenderR16F = 1u << 1, GpuRenderA16B16G16R16F = 1u << 2,
    GpuRenderR32F = 1u << 3, GpuRenderA32B32G32R32F = 1u << 4, GpuDepthD16 = 1u << 5, GpuDepthIntz = 1u << 6,
    GpuRenderNull = 1u << 7, GpuDepthD24S8 = 1u << 8, GpuDepthDf24 = 1u << 9,
};
// The checks that apply to an adapter of this PCI vendor (D24S8 on NVIDIA and Intel, DF24 on AMD).
uint32_t GpuFormatChecksFor(uint32_t vendorId);
