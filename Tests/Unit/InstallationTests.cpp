// The installer: its rules (install location, the key in the file name, the duplicate count) and
// its whole run over a recording system and real files in a temporary folder.
#include "Launcher/LauncherShared/Module/Services/Installation.h"
#include "Launcher/LauncherShared/Module/Services/InstallationRules.h"
#include "Support/LogCapture.h"
#include "Support/TestFiles.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace fixture;

namespace {

TEST(InstallKeyFromBaseName, TakesTheLowerCaseKeyAfterTheFirstSeparator)
{
    const char* const cases[][2] = {
        {"vrel_AbCdEf12", "abcdef12"},
        {"vrel-AbCdEf12", "abcdef12"},           // "-" reads as "_"
        {"vrel", ""},                            // no separator
        {"vrel_AbCdE", ""},                      // 5 characters: too short
        {"vrel_AbCdEf", "abcdef"},               // exactly 6
        {"vrel_ABCDEFGHIJKLMNOPQRST", "abcdefghijkl"},  // 20 characters: the first 12
        {"vrel_ab_cd-ef", "ab_cd_ef"},           // everything after the first separator
        {"vrel_", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(N(InstallKeyFromBaseName(X(c[0]))), c[1]) << c[0];
    EXPECT_EQ(N(InstallArguments(X("abcdef12"))), "autologinkey=abcdef12");
    EXPECT_EQ(N(InstallArguments(xString())), "");
}

TEST(InstallLocation, IsTheDataFolderBelowApplicationDataWithTheProductCode)
{
    EXPECT_EQ(N(InstallLocation(X("C:/Users/玩家/AppData/Roaming/"), X("Mirefell/tolvarTW/"), X("vrel"))),
              "C:/Users/玩家/AppData/Roaming/Mirefell/tolvarTW/vrel.exe");
    EXPECT_TRUE(IsSameFilePath(X("C:\\Users\\A\\VREL.exe"), X("c:/users/a/vrel.EXE")));
    EXPECT_FALSE(IsSameFilePath(X("C:/Users/A/vrel.exe"), X("C:/Users/A/vrel2.exe")));
}

TEST(CountInstallerProcesses, CountsTheInstallerAndTheInstalledCopyByExactName)
{
    xStringList names;
    for (const char* name : {"explorer.exe", "vrel_AbCdEf12.exe", "vrel.exe", "VREL.exe", "vrel.exe.bak"})
        names.PushBack(X(name));
    EXPECT_EQ(CountInstallerProcesses(names, X("vrel_AbCdEf12.exe"), X("vrel.exe")), 2u);
    // An installer already named like the installed copy is counted once per process.
    EXPECT_EQ(CountInstallerProcesses(names, X("vrel.exe"), X("vrel.exe")), 1u);
    EXPECT_EQ(CountInstallerProcesses(xStringList(), X("vrel_x.exe"), X("vrel.exe")), 0u);
}

TEST(TaskbarPin, OnlyFromWindowsSevenToEightPointOne)
{
    EXPECT_TRUE(IsTaskbarPinSupported(true, false));
    EXPECT_FALSE(IsTaskbarPinSupported(true, true));    // Windows 10 and later
    EXPECT_FALSE(IsTaskbarPinSupported(false, false));  // before Windows 7
}

// Records what the installer asks of the system.
class RecordingSystem : public InstallSystem
{
public:
    xString Own;
    xString AppData;
    xStringList Processes;
    uint32_t StartResult = 4242;
    bool MessageResult = true;
    struct Start
    {
        std::string Executable, Arguments, Directory;
    };
    std::vector<Start> Starts;
    std::vector<std::string> Messages;
    std::vector<uint32_t> Sleeps;

    xString OwnPath() override { return Own; }
    xString AppDataFolder() override { return AppData; }
    xStringList RunningProcessNames() override { return Processes; }
    // Every existing file is version 1000001 unless Versions says otherwise (by UTF-8 path).
    std::map<std::string, uint32_t> Versions;
    bool FileVersion(const xString& path, uint32_t& version) override
    {
        const auto found = Versions.find(N(path));
        if (found != Versions.end())
            version = found->second;
        else if (Exists(path))
            version = 1000001;
        else
            return false;
        return true;
    }
    uint32_t StartProcess(const xString& executable, const xString& arguments, const xString& directory) override
    {
        Starts.push_back({N(executable), N(arguments), N(directory)});
        return StartResult;
    }
    bool ShowInstallError(const xString& text, const xString& caption) override
    {
        Messages.push_back(N(caption) + ": " + N(text));
        return MessageResult;
    }
    void Sleep(uint32_t milliseconds) override { Sleeps.push_back(milliseconds); }
};

class Installer : public ::testing::Test
{
protected:
    Installer()
    {
        settings.DataFolder = X("Mirefell/tolvarTW/");
        settings.ProductCode = X("vrel");
        settings.ProductTitle = X("Korvane");
        system.AppData = root / "應用程式資料/";
        system.Own = root / "下載/vrel_AbCdEf12.exe";
        WriteText(system.Own, "launcher bytes");
    }
    xString InstallDir() const { return root / "應用程式資料/Mirefell/tolvarTW/"; }

    TempFolder root{"installer"};
    LogCapture log;
    InstallSettings settings;
    RecordingSystem system;
};

TEST_F(Installer, CopiesItselfWritesTheFlagsAndStartsTheCopyWithTheKey)
{
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::Started);
    EXPECT_EQ(ReadText(InstallDir() + X("vrel.exe")), "launcher bytes");
    EXPECT_TRUE(Exists(InstallDir() + X("vrel_AbCdEf12.installing")));
    EXPECT_TRUE(Exists(InstallDir() + X("vrel_AbCdEf12.install")));
    ASSERT_EQ(system.Starts.size(), 1u);
    EXPECT_EQ(system.Starts[0].Executable, N(InstallDir()) + "vrel.exe");
    EXPECT_EQ(system.Starts[0].Arguments, "autologinkey=abcdef12");
    EXPECT_EQ(system.Starts[0].Directory, N(InstallDir()));
    EXPECT_EQ(system.Sleeps, std::vector<uint32_t>{1000});
    EXPECT_TRUE(log.Logged("Log:      Installed"));
    EXPECT_TRUE(InstallEndsProcess(InstallOutcome::Started));
}

TEST_F(Installer, DoesNothingAtTheInstallLocationWhateverTheLetterCase)
{
    system.Own = root / "應用程式資料/MIREFELL/tolvarTW/Vrel.EXE";
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::AtInstallLocation);
    EXPECT_TRUE(system.Starts.empty());
    EXPECT_FALSE(FolderExists(InstallDir()));
    EXPECT_FALSE(InstallEndsProcess(InstallOutcome::AtInstallLocation));
}

TEST_F(Installer, WithoutAKeyStartsTheCopyWithNoArguments)
{
    system.Own = root / "下載/vrel.exe";
    WriteText(system.Own, "launcher bytes");
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::Started);
    ASSERT_EQ(system.Starts.size(), 1u);
    EXPECT_EQ(system.Starts[0].Arguments, "");
}

TEST_F(Installer, ASecondInstallerWhileTheFirstRunsSaysAlreadyInstalled)
{
    ASSERT_EQ(RunInstallation(settings, system), InstallOutcome::Started);
    system.Starts.clear();
    system.Processes.PushBack(X("vrel_AbCdEf12.exe"));  // this one
    system.Processes.PushBack(X("vrel.exe"));           // the installed copy
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::AlreadyInstalled);
    EXPECT_TRUE(log.Logged("Log:      Already installed 2"));
    EXPECT_TRUE(system.Starts.empty());
    // Alone again, it installs once more.
    system.Processes.Clear();
    system.Processes.PushBack(X("vrel_AbCdEf12.exe"));
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::Started);
}

TEST_F(Installer, AFailedStartIsReportedAndEndsAfterTheMessage)
{
    system.StartResult = 0;
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::StartFailedReported);
    ASSERT_EQ(system.Messages.size(), 1u);
    EXPECT_EQ(system.Messages[0], "Korvane微端: 微端安裝錯誤，請重新下載微端");
    EXPECT_EQ(system.Sleeps, std::vector<uint32_t>{10000});
    EXPECT_TRUE(log.Logged("Log:      InstallFailed"));
    // A message box that cannot show lets the launcher go on where it is.
    system.MessageResult = false;
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::RunInPlace);
}

TEST_F(Installer, WithoutAnInstallFolderCopiesBesideItself)
{
    WriteText(root / "not-a-folder", "x");
    system.AppData = root / "not-a-folder/";
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::Started);
    EXPECT_EQ(ReadText(root / "下載/vrel.exe"), "launcher bytes");
    ASSERT_EQ(system.Starts.size(), 1u);
    EXPECT_EQ(system.Starts[0].Executable, N(root.Path()) + "下載/vrel.exe");
}

TEST_F(Installer, NeverRestartsItselfWhenTheFallbackIsTheRunningFile)
{
    // Named like the installed copy, outside the install folder, with no install folder to make:
    // the fallback target is this very file.
    WriteText(root / "not-a-folder", "x");
    system.AppData = root / "not-a-folder/";
    system.Own = root / "下載/vrel.exe";
    WriteText(system.Own, "launcher bytes");
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::RunInPlace);
    EXPECT_TRUE(system.Starts.empty());
    EXPECT_EQ(system.Messages.size(), 1u);
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged = logged || line.find("InstallFailed: the install folder") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(Installer, AFlagFileThatCannotBeMadeEndsTheInstaller)
{
    // A folder where the flag file goes: the flag cannot be created, and nothing is copied or started.
    ASSERT_TRUE(CreateFolders(InstallDir() + X("vrel_AbCdEf12.installing/")));
    const InstallOutcome outcome = RunInstallation(settings, system);
    EXPECT_EQ(outcome, InstallOutcome::FlagFileFailed);
    EXPECT_TRUE(InstallEndsProcess(outcome));
    EXPECT_TRUE(log.Logged("Log:      InstallFlagFile Failed"));
    EXPECT_FALSE(Exists(InstallDir() + X("vrel.exe")));
    EXPECT_TRUE(system.Starts.empty());
}

TEST_F(Installer, AMissingCopyGoesOnInPlace)
{
    // The running file is gone (or unreadable): nothing reaches the install folder.
    system.Own = root / "下載/vrel_gone1234.exe";
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::RunInPlace);
    EXPECT_TRUE(system.Starts.empty());
    EXPECT_TRUE(log.Logged("Log:      InstallFailed"));
}

// An older launcher left at the install location (the copy over it failed, or what landed there is
// not this version) is never started as the installed one: the launcher goes on where it is.
TEST_F(Installer, ACopyOfAnotherVersionIsNotStartedAsInstalled)
{
    WriteText(InstallDir() + X("vrel.exe"), "stale launcher");
    system.Versions[N(InstallDir()) + "vrel.exe"] = 1000000;
    EXPECT_EQ(RunInstallation(settings, system), InstallOutcome::RunInPlace);
    EXPECT_TRUE(system.Starts.empty());
    EXPECT_TRUE(log.Logged("Log:      InstallFailed"));
    EXPECT_TRUE(log.Logged("Log:      " + N(InstallDir()) + "vrel.exe: the copy's version resource differs from this launcher's"));
}

}  // namespace
