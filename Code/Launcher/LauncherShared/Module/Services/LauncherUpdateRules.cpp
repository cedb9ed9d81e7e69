/*
 * Makes the launcher self-update decisions from plain values, with no file or network access: it
 * reads the announced version and the size limit, names the downloaded copy, and judges its size.
 * The downloaded copy is named by LauncherUpdateFileName as the base name plus the version digits
 * plus ".exe". UpdatingModeTarget and UpdatedModeLeftover work that naming backwards, from the
 * version text: one gives the file the new copy replaces, the other the old download to delete.
 * All three use ExtensionDot, so a dot in a folder name is never taken for the extension.
 */
#include "Launcher/LauncherShared/Module/Services/LauncherUpdateRules.h"

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Position of the extension's "." in the last path component; NotFound without one.
uint32_t ExtensionDot(const xString& path)
{
    // Scans from the end and stops at the first separator, so "game.d/run" gives NotFound rather
    // than the folder's dot.
    for (uint32_t i = path.Length(); i > 0; --i)
    {
        const char16_t c = path[i - 1];
        if (c == u'.')
            return i - 1;
        if (c == u'/' || c == u'\\' || c == u':')
            break;
    }
    return xString::NotFound;
}
}

bool ReadAnnouncedLauncherVersion(const xNarrowString& text, uint32_t& version)
{
    // Leading white space and one "+" are skipped. A "-" ends the scan with no digits, so "-5"
    // gives false.
    uint32_t i = 0;
    while (i < text.Length() && IsSpace(text[i]))
        ++i;
    if (i < text.Length() && text[i] == '+')
        ++i;
    uint64_t value = 0;
    bool digits = false;
    for (; i < text.Length() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        digits = true;
        // Once the value passes 0x7FFFFFFF it stops growing, so a long run of digits cannot
        // overflow. The check after the loop then refuses it: "2147483648" gives false.
        if (value <= 0x7FFFFFFF)
            value = value * 10 + uint64_t(text[i] - '0');
    }
    // A number past the signed 32-bit range is refused rather than clamped: the clamped value
    // would be offered again at every start.
    if (!digits || value > 0x7FFFFFFF)
        return false;
    version = uint32_t(value);
    return true;
}

uint64_t LauncherUpdateSizeLimit(const xNarrowString& setting)
{
    uint64_t value = 0;
    for (uint32_t i = 0; i < setting.Length(); ++i)
    {
        // The bound keeps value * 10 + 9 within 64 bits. Any non-digit, including a sign or space,
        // falls back to the default.
        if (setting[i] < '0' || setting[i] > '9' || value > (UINT64_MAX - 9) / 10)
            return DefaultLauncherUpdateMaxBytes;
        value = value * 10 + uint64_t(setting[i] - '0');
    }
    // An empty setting gives 0. That value and any up to 200000 fall back to the 64 MiB default.
    return value > MinimumLauncherUpdateSize ? value : DefaultLauncherUpdateMaxBytes;
}

bool IsNewerLauncher(uint32_t announced, uint32_t running)
{
    return announced > running;
}

xString LauncherUpdateFileName(const xString& runningFileName, uint32_t version)
{
    const uint32_t dot = ExtensionDot(runningFileName);
    // "Korvane.exe" with 1000100 gives "Korvane1000100.exe". A name without an extension,
    // "Korvane", gives the same result.
    const xString base = dot == xString::NotFound ? runningFileName : runningFileName.Substring(0, dot);
    return base + xString::Printf(u"%u", version) + u".exe";
}

UpdateFileVerdict JudgeDownloadedLauncher(bool exists, uint64_t fileSize)
{
    if (!exists)
        return UpdateFileVerdict::Missing;
    // The all-ones size for a missing or unreadable file would otherwise pass the minimum, so it
    // is caught first.
    if (fileSize == ~uint64_t(0) || fileSize <= MinimumLauncherUpdateSize)
        return UpdateFileVerdict::TooSmall;
    return UpdateFileVerdict::Acceptable;
}

const char* UpdateFileVerdictText(UpdateFileVerdict verdict)
{
    switch (verdict)
    {
    case UpdateFileVerdict::Acceptable: return "acceptable";
    case UpdateFileVerdict::Missing: return "the file is missing";
    case UpdateFileVerdict::TooSmall: return "the file is too small";
    }
    return "unknown";
}

xString UpdatingModeTarget(const xString& runningFileName, const xString& versionText)
{
    if (versionText.IsEmpty())
        return xString();
    // Uses the first match: "Korvane1000100.exe" with "1000100" cuts at 7 and gives "Korvane.exe".
    const uint32_t at = runningFileName.Find(versionText);
    if (at == xString::NotFound || at == 0)
        return xString();
    return runningFileName.Substring(0, at) + u".exe";
}

xString UpdatedModeLeftover(const xString& runningPath, const xString& versionText)
{
    const uint32_t dot = ExtensionDot(runningPath);
    // A dot at 0 (".exe") would leave no base name. For "C:\G\Korvane.exe" and "1000100" the
    // result is "C:\G\Korvane1000100.exe".
    if (versionText.IsEmpty() || dot == xString::NotFound || dot == 0)
        return xString();
    return runningPath.Substring(0, dot) + versionText + u".exe";
}
