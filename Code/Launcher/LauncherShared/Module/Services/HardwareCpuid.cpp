// The processor's CPUID registers and what the survey records from them.
#include "Launcher/LauncherShared/Module/Services/HardwareSurvey.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
// Set only on x86 and x86-64, where <cpuid.h> is included; elsewhere ReadCpuid returns
// default-constructed facts.
#define KORVANE_HAS_CPUID 1
#endif

#include <cstring>

namespace {

bool Bit(uint32_t value, int bit)
{
    return (value >> bit) & 1u;
}

xString AsciiText(const char* text, size_t count)
{
    // strnlen stops at the first NUL or after `count` bytes, so the 12-byte vendor needs no
    // terminator; bytes of 0x80 and above become '?'.
    const size_t length = strnlen(text, count);
    xString wide;
    for (size_t i = 0; i < length; ++i)
        wide.Append(char16_t(static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?'));
    return wide;
}

}  // namespace

void ApplyCpuid(const CpuidFacts& cpuid, HardwareInfo& info)
{
    struct FeatureBit
    {
        const uint32_t CpuidFacts::*Register;
        int Bit;
        uint32_t Feature;
    };
    // Each entry names a register of CpuidFacts by member pointer, a bit in that register, and the
    // feature flag the bit sets in the first feature word.
    static const FeatureBit features[] = {
        {&CpuidFacts::Leaf1Edx, 23, CpuMmx},        {&CpuidFacts::Leaf1Edx, 25, CpuSse},
        {&CpuidFacts::Leaf1Edx, 26, CpuSse2},       {&CpuidFacts::Leaf1Ecx, 0, CpuSse3},
        {&CpuidFacts::Leaf1Ecx, 9, CpuSsse3},       {&CpuidFacts::Leaf1Ecx, 19, CpuSse41},
        {&CpuidFacts::Leaf1Ecx, 20, CpuSse42},      {&CpuidFacts::Leaf1Ecx, 23, CpuPopcnt},
        {&CpuidFacts::Leaf1Ecx, 25, CpuAes},        {&CpuidFacts::Leaf1Ecx, 28, CpuAvx},
        {&CpuidFacts::Leaf1Ecx, 12, CpuFma},        {&CpuidFacts::Leaf1Ecx, 29, CpuF16c},
        {&CpuidFacts::Leaf1Ecx, 13, CpuCx16},       {&CpuidFacts::Leaf1Ecx, 27, CpuOsXsave},
        {&CpuidFacts::Leaf7Ebx, 5, CpuAvx2},        {&CpuidFacts::Leaf7Ebx, 3, CpuBmi1},
        {&CpuidFacts::Leaf7Ebx, 8, CpuBmi2},        {&CpuidFacts::Leaf7Ebx, 16, CpuAvx512F},
        {&CpuidFacts::Leaf7Ebx, 17, CpuAvx512Dq},   {&CpuidFacts::Leaf7Ebx, 30, CpuAvx512Bw},
        {&CpuidFacts::Leaf7Ebx, 31, CpuAvx512Vl},   {&CpuidFacts::Leaf7Ebx, 28, CpuAvx512Cd},
        {&CpuidFacts::Leaf7Ebx, 29, CpuSha},        {&CpuidFacts::Extended1Ecx, 5, CpuLzcnt},
        {&CpuidFacts::Extended1Ecx, 6, CpuSse4a},   {&CpuidFacts::Extended1Edx, 29, CpuLongMode},
        {&CpuidFacts::Extended1Edx, 20, CpuNx},
    };
    uint32_t first = 0;
    for (const FeatureBit& feature : features) {
        if (Bit(cpuid.*feature.Register, feature.Bit))
            first |= feature.Feature;
    }
    uint32_t second = 0;
    // The system saves the AVX state when it enabled XSAVE for the SSE and AVX registers, and
    // the AVX-512 state when it also saves the mask and upper registers.
    if ((first & CpuOsXsave) && (first & CpuAvx) && (cpuid.Xcr0 & 0x6) == 0x6)
        second |= CpuOsAvxState;
    // Unlike the AVX case, the AVX-512 state does not require the AVX bit; 0xE6 is the 0x6 of the
    // AVX test plus bits 5 to 7.
    if ((first & CpuOsXsave) && (cpuid.Xcr0 & 0xE6) == 0xE6)
        second |= CpuOsAvx512State;
    info.CpuFeatures[0] = first;
    info.CpuFeatures[1] = second;

    // Leaf 0 spells the vendor across EBX, EDX and ECX in that order: twelve bytes with no
    // terminator.
    char vendor[12];
    std::memcpy(vendor, &cpuid.VendorEbx, 4);
    std::memcpy(vendor + 4, &cpuid.VendorEdx, 4);
    std::memcpy(vendor + 8, &cpuid.VendorEcx, 4);
    info.CpuVendor = AsciiText(vendor, sizeof(vendor));
    char brand[sizeof(cpuid.Brand)];
    std::memcpy(brand, cpuid.Brand, sizeof(brand));
    info.CpuBrand = AsciiText(brand, sizeof(brand));
    info.CpuSignature = cpuid.Leaf1Eax;
    // The low byte of ECX from leaf 0x80000006 is the L2 line size, and its top 16 bits are the L2
    // size in kilobytes; both stay 0 when that leaf was not read.
    info.L2LineSize = cpuid.Extended6Ecx & 0xFF;
    info.L2Kilobytes = cpuid.Extended6Ecx >> 16;
}

CpuidFacts ReadCpuid()
{
    CpuidFacts facts;
#ifdef KORVANE_HAS_CPUID
    uint32_t a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid returns 0 when leaf 0 is unavailable, and then every field keeps its default.
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return facts;
    facts.MaxLeaf = a;
    facts.VendorEbx = b;
    facts.VendorEdx = d;
    facts.VendorEcx = c;
    // Each standard leaf is read only when leaf 0 reports it, and each extended leaf only when
    // leaf 0x80000000 reports it; a leaf beyond the maximum keeps its default.
    if (facts.MaxLeaf >= 1) {
        __cpuid(1, a, b, c, d);
        facts.Leaf1Eax = a;
        facts.Leaf1Ecx = c;
        facts.Leaf1Edx = d;
    }
    if (facts.MaxLeaf >= 7) {
        // Leaf 7 needs sub-leaf 0 in ECX, hence __cpuid_count.
        __cpuid_count(7, 0, a, b, c, d);
        facts.Leaf7Ebx = b;
        facts.Leaf7Ecx = c;
    }
    __cpuid(0x80000000u, a, b, c, d);
    facts.MaxExtendedLeaf = a;
    if (facts.MaxExtendedLeaf >= 0x80000001u) {
        __cpuid(0x80000001u, a, b, c, d);
        facts.Extended1Ecx = c;
        facts.Extended1Edx = d;
    }
    if (facts.MaxExtendedLeaf >= 0x80000004u) {
        // Leaves 0x80000002 to 0x80000004 give four registers each, in EAX, EBX, ECX, EDX order,
        // filling Brand's words 0 to 11.
        for (uint32_t leaf = 0; leaf < 3; ++leaf) {
            __cpuid(0x80000002u + leaf, a, b, c, d);
            facts.Brand[leaf * 4] = a;
            facts.Brand[leaf * 4 + 1] = b;
            facts.Brand[leaf * 4 + 2] = c;
            facts.Brand[leaf * 4 + 3] = d;
        }
    }
    if (facts.MaxExtendedLeaf >= 0x80000006u) {
        __cpuid(0x80000006u, a, b, c, d);
        facts.Extended6Ecx = c;
    }
    // XGETBV exists only once the system enabled XSAVE (OSXSAVE); otherwise it faults.
    if (Bit(facts.Leaf1Ecx, 27)) {
        uint32_t low = 0, high = 0;
        // ECX 0 selects XCR0; EDX holds its upper half and EAX its lower half.
        __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        facts.Xcr0 = uint64_t(high) << 32 | low;
    }
#endif
    return facts;
}
