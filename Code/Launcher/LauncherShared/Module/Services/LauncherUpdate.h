#pragma once
// The launcher's own update: the check on a plain start, the download on its own thread, and the
// two run modes that put the new executable in place of the old one.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Services/PublisherSignature.h"
#include "Launcher/LauncherShared/Module/Update/SealedFile.h"

#include <atomic>
#include <cstdint>
#include <functional>

struct LauncherUpdateSettings
{
    xNarrowString UpdateBaseUrl;   // ends with "/": "LauncherVersion.txt" and the new launcher
    PublisherIdentity Publisher;   // whose signature the new launcher must carry
    bool SealRequired = false;     // LauncherVersion.txt counts only when that publisher sealed it
    uint64_t MaxBytes = UINT64_MAX; // a larger new launcher is refused before it is written
    std::function<void()> Exit;    // ends the process (the launcher's ExitLauncher)
};

// What the update does outside the file system; the launcher's is the system itself, tests
// record the calls.
class LauncherUpdateSystem
{
public:
    virtual ~LauncherUpdateSystem() = default;
    virtual xString RunningPath() = 0;   // the executable, from the module
    virtual xNarrowString DownloadText(const xNarrowString& url) = 0;
    // `name` below baseUrl with its seal, as FetchSealedFile takes it (the highest publish serial
    // kept beside the launcher, under the file's own address).
    virtual SealedFetch FetchSealed(const xNarrowString& baseUrl, const xNarrowString& name,
                                    const PublisherIdentity& publisher, ByteVector& bytes, xNarrowString& why) = 0;
    // Fetches url into folder, refusing a file over maxBytes; received and total (set once the size
    // is known) are shown meanwhile.
    virtual FetchResult DownloadFile(const xString& folder, const xNarrowString& url, uint64_t maxBytes,
                                     std::atomic<uint64_t>& received, std::atomic<uint64_t>& total) = 0;
    // Whether the file is a launcher of this publisher whose version resource gives `version`
    // (CheckLauncherFile); whyNot says why not.
    virtual bool CheckLauncher(const xString& executable, const PublisherIdentity& publisher, uint32_t version,
                               xNarrowString& whyNot) = 0;
    // Starts the file only when it passes CheckLauncher, holding it unchangeable from the check to
    // the start. The new process's id, 0 when not started (whyNot says why).
    virtual uint32_t StartSigned(const xString& executable, const xString& arguments,
                                 const PublisherIdentity& publisher, uint32_t version, xNarrowString& whyNot) = 0;
    virtual uint32_t Start(const xString& executable, const xString& arguments) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};
LauncherUpdateSystem& PlatformLauncherUpdateSystem();

// The update thread's byte counters, read by the loading window in its update mode.
extern std::atomic<uint64_t> UpdateBytesReceived;
extern std::atomic<uint64_t> UpdateBytesTotal;

enum class LauncherUpdateState : int32_t
{
    None,
    Downloading,
    Started,   // the new launcher runs; this process is ending
    GivenUp,   // the update failed: this launcher goes on with a normal start
};
LauncherUpdateState CurrentLauncherUpdateState();

// Reads the announcement; when it names a version above `running`, returns it in `version`. With
// SealRequired an announcement the publisher did not seal (unsealed, other signer, expired, older
// than one taken before) is refused with a log line, and nothing is downloaded.
bool FindLauncherUpdate(const LauncherUpdateSettings& settings, LauncherUpdateSystem& system, uint32_t running,
                        uint32_t& version);
// Downloads, checks and starts the new launcher (the update thread's work): true when it runs.
// On failure the download is deleted and a log line says why.
bool DownloadLauncherUpdate(const LauncherUpdateSettings& settings, LauncherUpdateSystem& system, uint32_t version);

// The plain start's check: true when a newer launcher is announced and its download thread was
// started. The thread exits the process once the new launcher runs; when the update fails it
// marks it given up, and start-up goes on normally.
bool CheckLauncherUpdate(const LauncherUpdateSettings& settings);
// The "updating" run mode; true when the updated launcher was started and this process must end.
// What lands in place of the main executable is checked again (publisher and version) before it
// replaces it: the file may have been swapped since the checked start.
bool RunUpdatingMode(LauncherUpdateSystem& system, const xString& versionText, const PublisherIdentity& publisher);
// The "updated" run mode: removes the downloaded copy; start-up then continues.
void RunUpdatedMode(LauncherUpdateSystem& system, const xString& versionText);
