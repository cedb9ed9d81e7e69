#pragma once
// Why a failed run failed, in the few words a player can act on: the server, the files' proof,
// the disk's room or the folder's permissions. Chosen from the run's failure and how its last
// fetch ended.
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"

#include <cstdint>

enum class FailureReason : int32_t
{
    None = 0,
    ServerUnreachable,  // no connection, no answer, an error answer or a stalled transfer
    NotVerified,        // the files came but could not be verified (signature, checksum, damaged data)
    DiskFull,           // not enough free space
    FolderNotWritable,  // the client or launcher folder refused a write or a lock
    Stopped,            // the run was stopped before it ended
    GameDataFaulty,     // the manifest lists files that may not be written (the publisher's fault)
    GameDataMissing,    // the server answered, but has no such version's files
};

// `lastFetchProblem` is a FetchResult value (0: no fetch failed); `diskProblem` the static text
// of the last refused write ("" when none).
FailureReason ReasonForFailure(DownloadFailure failure, int32_t lastFetchProblem, const char* diskProblem);
const char* FailureReasonName(FailureReason reason);
