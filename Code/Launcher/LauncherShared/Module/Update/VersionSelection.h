#pragma once
// The launcher's version selection: decides the client version with the real downloader and
// starts the one check/download thread for it. The caller fills in the profile's settings and
// the run flags.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <cstdint>
#include <functional>

struct VersionSelectionRequest
{
    xString Requested;               // taken as the version when usable (no lookup)
    xString Forced;                  // the forced client version; wins over Requested
    xNarrowString ResourceBaseUrl;   // ends with "/"
    // The deployment's resource servers (mirrors) in order; empty: ResourceBaseUrl alone. One
    // left while the version is looked up stays left for the check/download thread's run.
    xNarrowStringList ResourceBaseUrls;
    xNarrowString Sid;               // the chosen game server's id
    // The deployment's publisher: its seal on the version file and its signed version index are
    // then required (a refusal leaves DownloadStatus failed as NotVerified).
    bool PublisherPinned = false;
    Sha256Digest Publisher{};
    // Receives the numbered event formed when the download starts ("300,DownloadStart=...").
    std::function<void(const xNarrowString& text)> ReportEvent;
};

// The version chosen by the last selection (empty until one succeeds).
extern xString SelectedClientVersion;

// Runs on the UI thread: decides the version (blocking while the version file is fetched) and
// starts the check/download thread, first stopping and waiting for one that still runs for
// another version.
void SelectClientVersion(const VersionSelectionRequest& request);
// The UI may install a pause that keeps its window alive and returns false when the launcher
// closes; the default sleeps in short slices and returns false after RequestVersionLookupStop.
void SetVersionLookupPause(std::function<bool(uint32_t milliseconds)> pause);
void RequestVersionLookupStop();
