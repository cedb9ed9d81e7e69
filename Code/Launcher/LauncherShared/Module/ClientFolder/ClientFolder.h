#pragma once
// The client folder next to the launcher ("Publish/", or "Publish0/" ... when another launcher
// holds that one) and its lock: "PackageLock.ins" held open exclusively for the whole run.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"

#include <cstdint>

// Numbered client folders tried after "Publish/": Publish0/ .. Publish99/.
inline constexpr uint32_t kNumberedClientFolders = 100;

// An exclusive hold on a folder's "PackageLock.ins": an unshared open handle on Windows, an
// advisory lock (flock) on POSIX. Released by Close or destruction.
class FolderLock
{
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Close(); }
    // Creates the folder (with parents) and takes its lock file; false when another holder has it.
    // A lock already held is released only once the new one is taken: on failure it stays held.
    bool TryLock(const xString& folder) { return TryLockFile(folder, kClientFolderLockName); }
    // The same for another lock file of the folder.
    bool TryLockFile(const xString& folder, const char16_t* fileName);
    void Close();
    bool IsHeld() const { return Handle_ != kNoHandle; }
    // The last TryLock failed because another holder has the lock (not because the file could
    // not be made).
    bool WasBusy() const { return Busy_; }

private:
    static constexpr intptr_t kNoHandle = -1;
    intptr_t Handle_ = kNoHandle;
    bool Busy_ = false;
};

// The first free client folder under launcherFolder, locked into `lock`; empty (with an Error
// log line) when none of Publish/, Publish0/ .. Publish99/ can be locked.
xString LockFirstFreeClientFolder(const xString& launcherFolder, FolderLock& lock);

// The folder that holds the manifests and packages and under which the client folder lies: the
// launcher's folder, unless a tool or test chose another before the first use.
const xString& PackageLauncherFolder();
void SetPackageLauncherFolder(const xString& folder);

// The process's client folder, locked on the first call and cached; empty when none could be
// locked (nothing may then be written).
const xString& GetPublishFolder();
// Makes `folder` the process's client folder: its lock is taken before the old one is released,
// so a failure leaves the old folder in use and still locked. True also for the folder held now.
bool TryLockPublishFolder(const xString& folder);
// Releases PublishLock (the exit path); the cached folder stays.
void ClosePublishLock();
