#pragma once
// The launcher update's decisions, free of the system: reading the announced version, naming the
// downloaded launcher, judging it, and the file names of the "updating" and "updated" runs.
#include "Engine/Common/xString.h"

#include <cstdint>

// Smallest size a downloaded launcher may have: a file of this size or less is refused.
constexpr uint64_t MinimumLauncherUpdateSize = 200000;
// The largest new launcher taken when the deployment names no usable limit.
constexpr uint64_t DefaultLauncherUpdateMaxBytes = 64ull << 20;
// The deployment setting "LauncherUpdateMaxBytes": decimal bytes, above MinimumLauncherUpdateSize;
// DefaultLauncherUpdateMaxBytes for anything else.
uint64_t LauncherUpdateSizeLimit(const xNarrowString& setting);

// The version "LauncherVersion.txt" announces: white space, then decimal digits up to the first
// other character. False (no update) for a text without digits, for a negative number (a sign
// that once wrapped to a huge version) and for a number past the signed 32-bit range.
bool ReadAnnouncedLauncherVersion(const xNarrowString& text, uint32_t& version);
// True when the announced version is above the running one.
bool IsNewerLauncher(uint32_t announced, uint32_t running);
// The downloaded launcher's file name: the running file's base name + version + ".exe".
xString LauncherUpdateFileName(const xString& runningFileName, uint32_t version);

enum class UpdateFileVerdict
{
    Acceptable,
    Missing,
    TooSmall,  // MinimumLauncherUpdateSize or less, or a size that could not be read
};
// fileSize: all bits set when the file is missing (FileSystem::FileSize).
UpdateFileVerdict JudgeDownloadedLauncher(bool exists, uint64_t fileSize);
const char* UpdateFileVerdictText(UpdateFileVerdict verdict);

// The "updating" run: the file name to replace, the running file name up to the version text
// plus ".exe" ("Korvane1000100.exe" with "1000100" -> "Korvane.exe"). Empty when the version
// text is empty, absent, or at the start (no name would be left).
xString UpdatingModeTarget(const xString& runningFileName, const xString& versionText);
// The "updated" run: the downloaded copy to delete, the running path without its extension +
// version text + ".exe". Empty when the version text is empty or the file name has no extension.
xString UpdatedModeLeftover(const xString& runningPath, const xString& versionText);
