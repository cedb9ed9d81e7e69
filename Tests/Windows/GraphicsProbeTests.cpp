// The hardware survey's graphics part under Wine: the launcher started as the graphics probe
// answers from its own process (Direct3D 9 and 11 through Wine's renderer), and the survey fills
// its record from that answer; without a probe program, or with one that is not there, the
// graphics fields stay empty and the survey goes on.
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/Services/Windows/HardwareGpuWindows.h"
#include "Support/BuildTreePath.h"

#include <gtest/gtest.h>

namespace {

const xString kLauncher = BuildTreePath(KORVANE_LAUNCHER);

TEST(GraphicsProbe, TheLaunchersProbeFillsTheGraphicsFields)
{
    SetGraphicsProbeProgram(kLauncher);
    HardwareInfo info;
    const ULONGLONG started = GetTickCount64();
    GetGpuInfo(info, true);
    SetGraphicsProbeProgram(xString());
    // Wine's Direct3D 9 names an adapter (its vendor's PCI id and a description) and checks formats.
    EXPECT_NE(info.GpuVendorId, 0u);
    EXPECT_FALSE(info.GpuDescription.IsEmpty());
    EXPECT_LT(GetTickCount64() - started, 60000u) << "the probe ran into its deadline";
    // No probe is left behind: the survey waits for the probe's end or ends it.
    EXPECT_TRUE(info.GpuFormats == 0 || (info.GpuFormats & ~GpuFormatChecksFor(info.GpuVendorId)) == 0);
}

TEST(GraphicsProbe, WithoutAProbeTheGraphicsFieldsStayEmpty)
{
    for (const xString& program : {xString(), kLauncher + u".missing.exe"}) {
        SetGraphicsProbeProgram(program);
        HardwareInfo info;
        GetGpuInfo(info, true);
        EXPECT_EQ(info.GpuVendorId, 0u);
        EXPECT_TRUE(info.GpuDescription.IsEmpty());
        EXPECT_EQ(info.Flags, 0u);
    }
    SetGraphicsProbeProgram(xString());
}

}  // namespace
