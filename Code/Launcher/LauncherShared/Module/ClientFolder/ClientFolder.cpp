/*
 * Keeps one client folder and its lock for the whole process, in a single state object guarded by
 * one mutex. GetPublishFolder searches under PackageLauncherFolder on its first call and caches
 * the result, even an empty one. TryLockPublishFolder can move the cache to a folder the caller
 * chooses. ClosePublishLock drops the lock but keeps the path. A SetPackageLauncherFolder call
 * only changes the search if it comes before the first GetPublishFolder.
 */
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"

#include <mutex>

namespace {

// Process-wide objects that live until the process ends (never destroyed, so an exit path that
// skips destructors and one that runs them behave alike).
struct ClientFolderState
{
    std::mutex Mutex;
    xString LauncherFolderOverride;
    xString ClientFolder;
    bool Searched = false;
    FolderLock PublishLock;
};

ClientFolderState& State()
{
    // Allocated once and never deleted, so the mutex and lock are still usable after static
    // destructors run at exit.
    static ClientFolderState* state = new ClientFolderState;
    return *state;
}

}  // namespace

xString LockFirstFreeClientFolder(const xString& launcherFolder, FolderLock& lock)
{
    // Publish/ is tried first. A failed TryLock leaves `lock` as it was, so each numbered folder
    // is tried against the same lock.
    xString candidate = launcherFolder + u"Publish/";
    if (lock.TryLock(candidate))
        return candidate;
    for (uint32_t n = 0; n < kNumberedClientFolders; ++n) {
        candidate = launcherFolder + Utf8ToUtf16(xNarrowString::Printf("Publish%u/", n));
        if (lock.TryLock(candidate))
            return candidate;
    }
    KLOG_ERROR("No client folder could be locked in %s (Publish/ and Publish0/ to Publish%u/ are taken or not writable)",
               Utf16ToUtf8(launcherFolder).Begin(), kNumberedClientFolders - 1);
    return xString();
}

const xString& PackageLauncherFolder()
{
    ClientFolderState& state = State();
    std::lock_guard<std::mutex> guard(state.Mutex);
    return state.LauncherFolderOverride.IsEmpty() ? LauncherFolder() : state.LauncherFolderOverride;
}

void SetPackageLauncherFolder(const xString& folder)
{
    ClientFolderState& state = State();
    std::lock_guard<std::mutex> guard(state.Mutex);
    state.LauncherFolderOverride = ToDirectoryPath(ToForwardSlashes(folder));
}

const xString& GetPublishFolder()
{
    // Read before this function takes the mutex: PackageLauncherFolder locks the same
    // non-recursive std::mutex, so calling it under the guard would deadlock.
    const xString& launcherFolder = PackageLauncherFolder();
    ClientFolderState& state = State();
    std::lock_guard<std::mutex> guard(state.Mutex);
    if (!state.Searched) {
        // Set before the search, so a failed search that returns an empty result is not repeated
        // on later calls.
        state.Searched = true;
        state.ClientFolder = LockFirstFreeClientFolder(launcherFolder, state.PublishLock);
    }
    return state.ClientFolder;
}

bool TryLockPublishFolder(const xString& folder)
{
    ClientFolderState& state = State();
    std::lock_guard<std::mutex> guard(state.Mutex);
    const xString wanted = ToDirectoryPath(ToForwardSlashes(folder));
    // The folder already held counts as success without touching the lock, because a second
    // TryLock on its lock file would be refused by the hold this process already has.
    if (state.PublishLock.IsHeld() && wanted == state.ClientFolder)
        return true;
    if (!state.PublishLock.TryLock(wanted))
        return false;
    state.ClientFolder = wanted;
    state.Searched = true;
    return true;
}

void ClosePublishLock()
{
    ClientFolderState& state = State();
    std::lock_guard<std::mutex> guard(state.Mutex);
    state.PublishLock.Close();
}
