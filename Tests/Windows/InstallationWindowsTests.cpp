// The installer's and the update's Windows side under Wine: shortcuts read back through the
// shell's link interface, the Windows version, and the signed start that refuses what the
// publisher did not sign (the test CA trusted by the korvane_test_ca fixture).
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/Services/DesktopShell.h"
#include "Launcher/LauncherShared/Module/Services/Installation.h"
#include "Launcher/LauncherShared/Module/Services/LauncherProcess.h"
#include "Support/BuildTreePath.h"
#include "Support/TestFiles.h"

#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using fixture::N;
using fixture::TempFolder;
using fixture::X;

struct LinkFacts
{
    std::string Target, Description, Icon;
};

// Reads a link file back the way the shell does.
bool ReadLink(const xString& linkPath, LinkFacts& facts)
{
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid())))
        return false;
    ComPtr<IPersistFile> file = link.As<IPersistFile>();
    if (!file || FAILED(file->Load(Wide(GetFileSystem().ToSystemFilePath(linkPath)), STGM_READ)))
        return false;
    wchar_t text[1024] = {};
    // The target as the link's item list names it: the stored path text loses characters outside
    // the ANSI code page under Wine, the item list keeps them.
    PIDLIST_ABSOLUTE items = nullptr;
    if (FAILED(link->GetIDList(&items)) || items == nullptr)
        return false;
    const BOOL named = SHGetPathFromIDListW(items, text);
    CoTaskMemFree(items);
    if (!named)
        return false;
    facts.Target = N(FromWide(text));
    text[0] = 0;
    link->GetDescription(text, 1024);
    facts.Description = N(FromWide(text));
    int index = 0;
    text[0] = 0;
    link->GetIconLocation(text, 1024, &index);
    facts.Icon = N(FromWide(text));
    return true;
}

class ShellTest : public ::testing::Test
{
protected:
    ShellTest() { CoInitialize(nullptr); }
    ~ShellTest() override { CoUninitialize(); }
};

TEST_F(ShellTest, ALinkIsWrittenAndReadBackWithItsTarget)
{
    TempFolder folder("捷徑");
    const xString target = folder / "遊戲/vrel.exe";
    ASSERT_TRUE(fixture::WriteText(target, "launcher"));
    const xString link = folder / "Korvane.lnk";
    ASSERT_TRUE(WriteShellLinkFile(link, target, X("Korvane 啟動器"), xString()));
    LinkFacts facts;
    ASSERT_TRUE(ReadLink(link, facts));
    EXPECT_EQ(facts.Target, N(GetFileSystem().ToSystemFilePath(target)));
    EXPECT_EQ(facts.Description, "Korvane 啟動器");
    // Writing again replaces the link.
    const xString other = folder / "其他.exe";
    ASSERT_TRUE(fixture::WriteText(other, "x"));
    ASSERT_TRUE(WriteShellLinkFile(link, other, xString(), xString()));
    ASSERT_TRUE(ReadLink(link, facts));
    EXPECT_EQ(facts.Target, N(GetFileSystem().ToSystemFilePath(other)));
}

TEST_F(ShellTest, TheDesktopLinkPathIsInTheDesktopFolder)
{
    const xString desktop = DesktopFolder();
    ASSERT_FALSE(desktop.IsEmpty());
    EXPECT_EQ(N(GetDesktopLinkPath(X("Korvane"))), N(desktop) + "\\Korvane.lnk");
}

TEST(WindowsVersion, WineReportsAtLeastWindowsSeven)
{
    EXPECT_TRUE(IsOSVersionAtLeast(6, 1));
    EXPECT_TRUE(IsOSVersionAtLeast(0, 0));
    EXPECT_FALSE(IsOSVersionAtLeast(99, 0));
}

TEST(SignedStart, RefusesAnUnsignedOrForeignFileAndStartsNothing)
{
    const xString fixtures = BuildTreePath(KORVANE_SIGNATURE_FIXTURES) + u"/";
    const struct
    {
        xString Path;
        const char* Reason;
    } cases[] = {
        {BuildTreePath(KORVANE_TEST_SIGNING_DIR "/Tolvar.unsigned.exe"), "not signed"},
        {fixtures + u"signed-by-other-publisher.exe", "trusted root"},
        {fixtures + u"signed-by-colleague.exe", "another publisher"},
        {fixtures + u"missing.exe", "cannot be opened"},
    };
    for (const auto& c : cases)
    {
        xNarrowString whyNot;
        EXPECT_EQ(StartSignedLauncherProcess(c.Path, X("updating"), ConfiguredPublisher(), 1000002, whyNot), 0u)
            << N(c.Path);
        EXPECT_NE(std::string(whyNot.CStr()).find(c.Reason), std::string::npos) << whyNot.CStr();
    }
}

// A launcher signed by the publisher is taken only as the version it was offered as: the newer
// test build carries 1.0.0.2 in its version resource.
TEST(SignedStart, TheVersionResourceMustBeTheOfferedVersion)
{
    const xString next = BuildTreePath(KORVANE_NEXT_LAUNCHER);
    uint32_t version = 0;
    ASSERT_TRUE(ReadExecutableVersion(next, version));
    EXPECT_EQ(version, 1000002u);
    xNarrowString whyNot;
    EXPECT_TRUE(CheckLauncherFile(next, ConfiguredPublisher(), 1000002, whyNot)) << whyNot.CStr();
    whyNot = xNarrowString();
    EXPECT_FALSE(CheckLauncherFile(next, ConfiguredPublisher(), 1000003, whyNot));
    EXPECT_STREQ(whyNot.CStr(), "its version resource gives 1000002, not 1000003");
    EXPECT_EQ(StartSignedLauncherProcess(next, X("updating"), ConfiguredPublisher(), 1000003, whyNot), 0u);
}

}  // namespace
