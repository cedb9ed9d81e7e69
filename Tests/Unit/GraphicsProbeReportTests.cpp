// The graphics probe's report: the command line that starts it, the lines it writes and how the
// survey reads them (whole, split anywhere, damaged), and what they fill in the survey's record.
#include "Launcher/Core/CommandLine.h"
#include "Launcher/LauncherShared/Module/Services/GraphicsProbeReport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Splits the command line with xCommandLine and asks IsGraphicsProbeCommand whether its tokens
// start the probe.
bool ProbeCommand(const char16_t* commandLine, bool& direct3d11)
{
    return IsGraphicsProbeCommand(xCommandLine(xString(commandLine), true).Tokens, direct3d11);
}

TEST(GraphicsProbeCommand, OnlyTheProbesOwnArgumentsStartTheProbe)
{
    struct Case
    {
        const char16_t* CommandLine;
        bool Probe;
        bool Direct3D11;
    };
    // The probe starts only when the token after the executable is -graphics-probe, followed by
    // nothing or by direct3d11 alone; extra spaces are ignored. Another option first, another
    // renderer, a further token or a path that merely contains the option are all refused.
    const Case cases[] = {
        {u"\"C:/遊戲/vrel.exe\" -graphics-probe", true, false},
        {u"\"C:/遊戲/vrel.exe\" -graphics-probe direct3d11", true, true},
        {u"vrel.exe  -graphics-probe  direct3d11 ", true, true},
        {u"\"C:/遊戲/vrel.exe\"", false, false},
        {u"\"C:/遊戲/vrel.exe\" forcearg=sid=501", false, false},
        {u"\"C:/遊戲/vrel.exe\" forcearg=sid=501 -graphics-probe", false, false},
        {u"\"C:/遊戲/vrel.exe\" -graphics-probe direct3d9", false, false},
        {u"\"C:/遊戲/vrel.exe\" -graphics-probe direct3d11 more", false, false},
        {u"\"C:/遊戲/-graphics-probe\"", false, false},
    };
    for (const Case& c : cases) {
        // Starts opposite to the expected answer, so a passing check proves the call set it.
        bool direct3d11 = !c.Direct3D11;
        EXPECT_EQ(ProbeCommand(c.CommandLine, direct3d11), c.Probe) << std::u16string(c.CommandLine).size();
        if (c.Probe) {
            EXPECT_EQ(direct3d11, c.Direct3D11);
        }
    }
    // Round trip: whatever GraphicsProbeArguments writes for either choice, the parser accepts and
    // reads back the same choice.
    for (bool asked : {false, true}) {
        bool direct3d11 = !asked;
        const xString commandLine = xString(u"\"C:/遊戲/vrel.exe\" ") + GraphicsProbeArguments(asked);
        EXPECT_TRUE(ProbeCommand(commandLine.Begin(), direct3d11));
        EXPECT_EQ(direct3d11, asked);
    }
}

// Feeds a whole report to a fresh record in pieces of `piece` bytes; returns the events in order.
std::vector<GraphicsProbeEvent> Read(const std::string& report, size_t piece, HardwareInfo& info)
{
    std::vector<GraphicsProbeEvent> events;
    GraphicsProbeLines lines;
    for (size_t at = 0; at < report.size(); at += piece) {
        // The last piece may be shorter than piece; min keeps it inside the report.
        const size_t size = std::min(piece, report.size() - at);
        lines.Feed(report.data() + at, size, [&](const char* line, size_t length) {
            const GraphicsProbeEvent event = ApplyGraphicsProbeLine(line, length, info);
            // Events of kind None are dropped, so only markers such as format-check begin and end
            // are returned.
            if (event != GraphicsProbeEvent::None)
                events.push_back(event);
        });
    }
    return events;
}

std::string Text(const xNarrowString& s) { return std::string(s.Begin(), s.End()); }

TEST(GraphicsProbeReport, AProbesLinesFillTheRecordHoweverTheyArrive)
{
    const char description[] = "NVIDIA GeForce GTX 1060 6GB";
    const std::string report = Text(GraphicsAdapterLine(0x10DE, 0x1C03, true, description, std::strlen(description))) +
                               Text(GraphicsNumberLine("video-memory", 6144)) + "format-check-begin\n" +
                               Text(GraphicsNumberLine("formats", GpuDepthD24S8 | GpuRenderR16F)) +
                               "format-check-end\r\n" + "direct3d11\n";
    // The whole report, single bytes and 7-byte pieces must all give the same record, so lines cut
    // across Feed calls are joined; the CRLF ending also reads as one line.
    for (size_t piece : {report.size(), size_t(1), size_t(7)}) {
        HardwareInfo info;
        const std::vector<GraphicsProbeEvent> events = Read(report, piece, info);
        EXPECT_EQ(events, (std::vector<GraphicsProbeEvent>{GraphicsProbeEvent::FormatCheckBegins,
                                                          GraphicsProbeEvent::FormatCheckEnds}));
        EXPECT_EQ(info.GpuVendorId, 0x10DEu);
        EXPECT_EQ(info.GpuDeviceId, 0x1C03u);
        EXPECT_EQ(Text(info.GpuDescription), description);
        EXPECT_EQ(info.VideoMemoryMegabytes, 6144u);
        EXPECT_EQ(info.GpuFormats, uint32_t(GpuDepthD24S8 | GpuRenderR16F));
        // The adapter line's true argument yields the shader model 3 flag, and the bare direct3d11
        // line yields the Direct3D11 flag.
        EXPECT_EQ(info.Flags, uint32_t(HardwareFlagShaderModel3 | HardwareFlagDirect3D11));
    }
}

TEST(GraphicsProbeReport, ALineCutShortOrDamagedFillsNothing)
{
    // A probe that crashed mid-line, numbers out of range, unknown keys and an overlong line.
    const std::string overlong = "adapter 1 2 1 " + std::string(GraphicsProbeLines::MaxLine, 'x') + "\n";
    // Every line here is refused: a number with trailing letters, one too big, a negative one, an
    // adapter with too few fields or a malformed one, a key with an extra word, an unknown key, an
    // empty line, and a line beyond MaxLine. The final "formats 5" has no newline, so it never
    // completes.
    const std::string report = "video-memory 12x\n" "video-memory 99999999999\n" "formats -1\n" "adapter 4318\n"
                               "adapter 4318 1 2 shader model two\n" "direct3d11 yes\n" "gpu 1\n" "\n" +
                               overlong + "format-check-begin\n" "formats 5";
    HardwareInfo info;
    // Read in 3-byte pieces, so the refused lines also arrive split.
    const std::vector<GraphicsProbeEvent> events = Read(report, 3, info);
    EXPECT_EQ(events, std::vector<GraphicsProbeEvent>{GraphicsProbeEvent::FormatCheckBegins});
    EXPECT_EQ(info.VideoMemoryMegabytes, 0u);
    EXPECT_EQ(info.GpuVendorId, 0u);
    EXPECT_EQ(info.GpuFormats, 0u);
    EXPECT_EQ(info.Flags, 0u);
    EXPECT_TRUE(info.GpuDescription.IsEmpty());
}

TEST(GraphicsProbeReport, TheDescriptionIsKeptAsTheSurveyKeepsIt)
{
    // Control characters cannot break the line; the record keeps 63 bytes, never half a character.
    const std::string withControls = "Adapter\nwith\x01" "controls";
    HardwareInfo info;
    Read(Text(GraphicsAdapterLine(0x1002, 7, false, withControls.data(), withControls.size())), 64, info);
    // The newline and the 0x01 byte each become a space in the stored description.
    EXPECT_EQ(Text(info.GpuDescription), "Adapter with controls");
    EXPECT_EQ(info.Flags, 0u);

    // 62 single bytes plus a three-byte character would need 65 bytes, more than the 63 kept, so
    // the whole character is dropped and the 62 'a's remain.
    const std::string wide = std::string(62, 'a') + "顯示卡";  // the first character spans bytes 62..64
    HardwareInfo cut;
    Read(Text(GraphicsAdapterLine(0x8086, 1, false, wide.data(), wide.size())), 64, cut);
    EXPECT_EQ(Text(cut.GpuDescription), std::string(62, 'a'));
}

TEST(GraphicsProbeReport, FormatsAreOnlyThoseThatApplyToTheVendor)
{
    // DF24 belongs to AMD's adapters: an NVIDIA report of it is not believed.
    HardwareInfo info;
    // 4318 is 0x10DE, for which GpuFormatChecksFor offers D24S8 but not DF24, so only D24S8
    // survives.
    Read("adapter 4318 1 0 x\nformats " + std::to_string(GpuDepthDf24 | GpuDepthD24S8) + "\n", 64, info);
    EXPECT_EQ(info.GpuFormats, uint32_t(GpuDepthD24S8));
}

}  // namespace
