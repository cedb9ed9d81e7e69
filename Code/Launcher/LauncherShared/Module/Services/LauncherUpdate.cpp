/*
 * Drives the launcher's self-update through LauncherUpdateSystem. FindLauncherUpdate reads the
 * announced version, sealed when required. CheckLauncherUpdate then runs DownloadLauncherUpdate on
 * a detached thread that fetches the new file, judges its size and starts it signed with
 * "updating", showing progress through the byte counters and UpdateState. RunUpdatingMode copies
 * the running file over the main executable through a temporary file and starts the result with
 * "updated". RunUpdatedMode then deletes the leftover download. A refused download is deleted
 * together with its temporary files, and a log line says why.
 */
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/SecretMask.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/LauncherShared/Module/Services/LauncherProcess.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdateRules.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"

#include <ctime>
#include <thread>

std::atomic<uint64_t> UpdateBytesReceived{0};
std::atomic<uint64_t> UpdateBytesTotal{0};

namespace
{
// Written by the check and the update thread, read from other threads through
// CurrentLauncherUpdateState.
std::atomic<int32_t> UpdateState{int32_t(LauncherUpdateState::None)};

void SetUpdateState(LauncherUpdateState state)
{
    UpdateState.store(int32_t(state));
}

xNarrowString Narrow(const xString& path)
{
    return Utf16ToUtf8(path);
}

// Deletes the download and whatever temporary files its fetch left ("<name>.td", "<name>_<i>.td").
bool RefuseUpdate(const xString& path, const char* why)
{
    // Returns false in every case, so a failing step can end with return RefuseUpdate(...).
    KLOG("Launcher update refused: %s: %s", Narrow(path).CStr(), why);
    DeleteFileChecked(path, false, true);
    RemoveTemporaryFiles(GetPathDirectory(path), GetLastPathComponent(path), u".td", false);
    return false;
}
}

LauncherUpdateState CurrentLauncherUpdateState()
{
    return LauncherUpdateState(UpdateState.load());
}

bool FindLauncherUpdate(const LauncherUpdateSettings& settings, LauncherUpdateSystem& system, uint32_t running,
                        uint32_t& version)
{
    KLOG("checking new version");
    xNarrowString text;
    // With a seal required, only an Accepted fetch counts. Any other outcome returns false, and
    // only Refused writes an error line first.
    if (settings.SealRequired)
    {
        ByteVector bytes;
        xNarrowString why;
        const SealedFetch fetched =
            system.FetchSealed(settings.UpdateBaseUrl, "LauncherVersion.txt", settings.Publisher, bytes, why);
        if (fetched == SealedFetch::Refused)
            KLOG_ERROR("Launcher update refused before any download: %s", why.CStr());
        if (fetched != SealedFetch::Accepted)
            return false;
        // Only the first line of the sealed bytes is read as the announcement.
        text = FirstLineOf(bytes);
    }
    else
    {
        KLOG("Warning: no publisher is pinned; LauncherVersion.txt is taken unsealed");
        text = system.DownloadText(settings.UpdateBaseUrl + "LauncherVersion.txt");
    }
    // An empty text, from a failed download or an empty first line, means no update.
    if (text.IsEmpty())
        return false;
    uint32_t announced = 0;
    if (!ReadAnnouncedLauncherVersion(text, announced))
    {
        // Control characters are escaped so the file's content cannot break the log line.
        KLOG("LauncherVersion.txt holds no usable version: %s", EscapeControlText(text).CStr());
        return false;
    }
    // An announcement that IsNewerLauncher does not rate above the running version is ignored.
    if (!IsNewerLauncher(announced, running))
        return false;
    version = announced;
    return true;
}

bool DownloadLauncherUpdate(const LauncherUpdateSettings& settings, LauncherUpdateSystem& system, uint32_t version)
{
    const xString runningPath = system.RunningPath();
    // The file name is derived from the running executable's name and the version. It is fetched
    // from below the base URL into the running executable's folder.
    const xString name = LauncherUpdateFileName(GetLastPathComponent(runningPath), version);
    const xNarrowString url = settings.UpdateBaseUrl + Narrow(name);
    KLOG("Try Download %s", url.CStr());
    const xString folder = GetPathDirectory(runningPath);
    const FetchResult fetched = system.DownloadFile(folder, url, settings.MaxBytes, UpdateBytesReceived, UpdateBytesTotal);
    const xString path = folder + name;
    if (fetched != FetchResult::Complete)
    {
        KLOG("Launcher update download ended: %s", FetchResultText(fetched));
        return RefuseUpdate(path, FetchResultText(fetched));
    }
    FileSystem& files = GetFileSystem();
    // A fetch reported complete is still refused when the file is missing or its size is judged
    // unacceptable.
    const UpdateFileVerdict verdict = JudgeDownloadedLauncher(files.FileExists(path), files.FileSize(path));
    if (verdict != UpdateFileVerdict::Acceptable)
        return RefuseUpdate(path, UpdateFileVerdictText(verdict));
    xNarrowString whyNot;
    // Only the offered version is started: a validly signed older launcher would offer the same
    // update again at every start.
    if (system.StartSigned(path, xString(u"updating"), settings.Publisher, version, whyNot) == 0)
        return RefuseUpdate(path, whyNot.CStr());
    return true;
}

// Reading the announcement happens on the calling thread; only the download moves to the detached
// thread.
bool CheckLauncherUpdate(const LauncherUpdateSettings& settings)
{
    uint32_t version = 0;
    LauncherUpdateSystem& system = PlatformLauncherUpdateSystem();
    if (!FindLauncherUpdate(settings, system, LauncherVersion, version))
        return false;
    // The state becomes Downloading before the thread exists, so once true is returned a reader
    // never sees None.
    SetUpdateState(LauncherUpdateState::Downloading);
    // settings and version are copied into the thread. system is captured by reference and refers
    // to the function-local static from PlatformLauncherUpdateSystem.
    std::thread([settings, version, &system] {
        // The second lambda supplies false as the fallback result, so a download that does not
        // complete through the guarded call counts as not started.
        const bool started = GuardedCall(
            "The launcher update", version, [&] { return DownloadLauncherUpdate(settings, system, version); },
            [] { return false; });
        if (started)
        {
            // Started is set before Exit, so readers see it while the process ends.
            SetUpdateState(LauncherUpdateState::Started);
            settings.Exit();
        }
        KLOG("Launcher update given up: starting normally");
        SetUpdateState(LauncherUpdateState::GivenUp);
    }).detach();
    return true;
}

bool RunUpdatingMode(LauncherUpdateSystem& system, const xString& versionText, const PublisherIdentity& publisher)
{
    system.Sleep(2000);  // the old launcher is ending
    KLOG("Run updating");
    const xString runningPath = system.RunningPath();
    // An empty target means nothing is replaced and false keeps this process running.
    const xString target = UpdatingModeTarget(GetLastPathComponent(runningPath), versionText);
    if (target.IsEmpty())
        return false;
    const xString original = GetPathDirectory(runningPath) + target;
    // The copy goes to a temporary file first, so a failed copy never leaves the player without
    // the launcher the shortcut points at.
    const xString temporary = original + u".new";
    KLOG("Deleting file: %s", Narrow(original).CStr());
    KLOG("Copying file: %s to %s", Narrow(runningPath).CStr(), Narrow(original).CStr());
    // The running file was checked when it was started, but its path could name another file by
    // now: the copy is checked again before it replaces anything.
    uint32_t version = 0;
    xNarrowString whyNot;
    // An unreadable version text still lets the copy happen, but the non-empty whyNot stops the
    // replacement before CheckLauncher runs.
    if (!ReadAnnouncedLauncherVersion(Narrow(versionText), version))
        whyNot = "the running version is unknown";
    const bool copied = CopyFileChecked(temporary, runningPath);
    // The short-circuit order matters: the check runs only on a complete copy of a known version,
    // and the move only after the check passed. The original is therefore replaced only by a
    // checked file.
    if (!copied || !whyNot.IsEmpty() || !system.CheckLauncher(temporary, publisher, version, whyNot) ||
        !MoveReplacing(original, temporary))
    {
        // Deleting the temporary file leaves the original as it was.
        DeleteFileChecked(temporary, false, true);
        KLOG("Replacing %s failed (%s): it stays as it was", Narrow(original).CStr(),
             !copied ? "the copy failed" : whyNot.IsEmpty() ? "the file could not be moved" : whyNot.CStr());
    }
    // With no original, whether the replacement failed or not, there is nothing to start and the
    // launcher goes on.
    if (!GetFileSystem().FileExists(original))
    {
        KLOG("File %s not exists", Narrow(original).CStr());
        return false;
    }
    KLOG("Run %s %s", Narrow(original).CStr(), "updated");
    // True tells the caller to end this process; the started launcher runs with "updated".
    return system.Start(original, xString(u"updated")) != 0;
}

void RunUpdatedMode(LauncherUpdateSystem& system, const xString& versionText)
{
    // The same two-second wait as the updating mode, while the updating process ends.
    system.Sleep(2000);
    KLOG("Run Updated");
    const xString leftover = UpdatedModeLeftover(system.RunningPath(), versionText);
    // Nothing is deleted when UpdatedModeLeftover names no file or the file is already gone.
    if (!leftover.IsEmpty() && GetFileSystem().FileExists(leftover))
    {
        KLOG("Deleting file: %s", Narrow(leftover).CStr());
        GetFileSystem().DeleteFile(leftover);
    }
}

namespace
{
// Each override forwards to the platform functions. FetchSealed adds the package manifest fetch
// and std::time as the clock for the seal's checks.
class SystemLauncherUpdate : public LauncherUpdateSystem
{
public:
    xString RunningPath() override { return ModulePath(); }
    xNarrowString DownloadText(const xNarrowString& url) override { return ::DownloadText(url); }
    SealedFetch FetchSealed(const xNarrowString& baseUrl, const xNarrowString& name, const PublisherIdentity& publisher,
                            ByteVector& bytes, xNarrowString& why) override
    {
        const SealedFetchIo io{DefaultPackageIo().FetchManifest, [] { return uint64_t(std::time(nullptr)); }};
        return FetchSealedFile(baseUrl, name, PackageLauncherFolder(), baseUrl + name, publisher.Sha256, io, bytes, why);
    }
    FetchResult DownloadFile(const xString& folder, const xNarrowString& url, uint64_t maxBytes,
                             std::atomic<uint64_t>& received, std::atomic<uint64_t>& total) override
    {
        FileFetchRules rules;
        rules.MaxSize = maxBytes;
        // The fetch sets total through SizeKnown once it learns the size. MaxSize makes a larger
        // file fail the fetch.
        rules.SizeKnown = &total;
        return DownloadFileChecked(folder, url, rules, &received, nullptr);
    }
    bool CheckLauncher(const xString& executable, const PublisherIdentity& publisher, uint32_t version,
                       xNarrowString& whyNot) override
    {
        return CheckLauncherFile(executable, publisher, version, whyNot);
    }
    uint32_t StartSigned(const xString& executable, const xString& arguments, const PublisherIdentity& publisher,
                         uint32_t version, xNarrowString& whyNot) override
    {
        return StartSignedLauncherProcess(executable, arguments, publisher, version, whyNot);
    }
    uint32_t Start(const xString& executable, const xString& arguments) override
    {
        // An empty directory keeps this process's current directory for the new one.
        return StartLauncherProcess(executable, arguments, xString());
    }
    void Sleep(uint32_t milliseconds) override { SleepMilliseconds(milliseconds); }
};
}

LauncherUpdateSystem& PlatformLauncherUpdateSystem()
{
    // One instance for the process, made on the first call and alive until exit, so the detached
    // update thread can keep using it.
    static SystemLauncherUpdate system;
    return system;
}
