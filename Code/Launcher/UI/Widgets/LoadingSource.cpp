/*
 * Routes the loading window's reads through a replaceable set of function pointers held in one
 * file-level LoadingSource. Each accessor uses the installed member when it is set and the
 * process-wide counterpart otherwise. The fallback works member by member, so a fake may replace
 * only some of the reads.
 */
#include "Launcher/UI/Widgets/LoadingSource.h"

#include "Launcher/Core/RunFlags.h"
#include "Launcher/LauncherShared/Module/Services/FontInstall.h"
#include "Launcher/LauncherShared/Module/Services/LauncherUpdate.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/OfflineRecord.h"

namespace {

// Starts empty, so every read goes to the process-wide values until a source is installed.
LoadingSource Current;

LoadingInputs ProcessInputs()
{
    // One consistent picture of the download record; the font download is counted on its own.
    LoadingInputs inputs = LoadingInputsOf(DownloadStatus.Snapshot());
    inputs.FontDownloading = FontDownloading.load();
    inputs.FontReceived = FontBytesReceived.load();
    xNarrowString offlineVersion;
    // Only whether an offer exists is used; the version it fills in is dropped.
    inputs.OfflineOffered = CurrentOfflineOffer(offlineVersion);
    return inputs;
}

bool ProcessUpdatePending()
{
    return UpdatePending;
}

void ProcessUpdateProgress(uint64_t& received, uint64_t& total)
{
    received = UpdateBytesReceived.load();
    total = UpdateBytesTotal.load();
}

}  // namespace

LoadingSource SetLoadingSource(const LoadingSource& source)
{
    // Returns the previous source so a caller can put it back afterwards.
    LoadingSource previous = Current;
    Current = source;
    return previous;
}

LoadingInputs ReadLoadingInputs()
{
    return (Current.ReadInputs != nullptr ? Current.ReadInputs : ProcessInputs)();
}

bool IsUpdatePending()
{
    return (Current.UpdatePending != nullptr ? Current.UpdatePending : ProcessUpdatePending)();
}

void ReadUpdateProgress(uint64_t& received, uint64_t& total)
{
    (Current.ReadUpdate != nullptr ? Current.ReadUpdate : ProcessUpdateProgress)(received, total);
}
