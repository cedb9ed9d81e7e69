#pragma once
// The check/download thread: one at a time, stopped cooperatively between files and pieces.
#include "Launcher/LauncherShared/Module/Update/PackageDownload.h"

// The launcher's seams: the HTTP downloader, the platform clock, SleepUnlessStopped.
PackageIo DefaultPackageIo();

// Names and folders for a version: Startup<version>.pkg / .crc in PackageLauncherFolder(),
// client files in GetPublishFolder().
PackageJob MakePackageJob(const xString& version, const xNarrowString& resourceBaseUrl);

// The thread's body: nothing in local mode (DownloadStatus.LocalMode), else RunPackageJob over the job given to
// StartDownloadThread.
uint32_t DownloadThreadMain();
// Stops and waits for a running thread first; false when no thread could be created.
bool StartDownloadThread(const PackageJob& job, const PackageIo& io = DefaultPackageIo());
void StopDownloadThread();      // asks the thread to stop and waits for it
// Asks the thread to stop and waits at most the given time: false when it still runs then (it
// keeps the request to stop and is waited for by a later call).
bool StopDownloadThreadWithin(uint32_t milliseconds);
bool IsDownloadThreadHeld();    // a thread was started and not yet waited for

// Pause: every transfer of the running check/download thread ends within a second (also one the
// server has gone silent on) and the thread is waited for; the package bytes fetched so far stay
// on disk with their record (a ".td" file and ".resume" beside the package). The run ends with
// DownloadStatus.Paused set (and Failure Stopped). False when no thread was running or it did
// not end in time (it is then still asked to stop and waited for by a later call).
bool PauseDownloadThread();
// Continue: starts the paused job again, which goes on from the kept bytes. False when nothing
// is paused or no thread could be created.
bool ContinueDownloadThread();
bool IsDownloadPaused();
bool IsDownloadThreadRunning(); // its body has not returned yet
