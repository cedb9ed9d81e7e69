#pragma once
// Installation of the font the game needs ("simhei.ttf"): when neither the system's Fonts folder
// nor the launcher's folder has a good copy, a thread fetches the packed "simhei.fnt" from the
// resource server, unpacks it beside the launcher and checks it. The loading window reads the
// flag and the byte counter below; the game does not start while the flag is set.
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <atomic>
#include <cstdint>

// True from the start of the font thread until a good font is in place or the thread gave up.
extern std::atomic<bool> FontDownloading;
// Bytes of the current font download, read by the loading window's progress.
extern std::atomic<uint64_t> FontBytesReceived;

inline constexpr int32_t kFontInstallAttempts = 3;
// A packed font larger than this is refused before it is fetched; the unpacked font likewise.
inline constexpr uint64_t kFontMaxBytes = 64ull * 1024 * 1024;

struct FontInstallSettings
{
    xNarrowString ResourceBaseUrl;  // ends with "/"; the packed font is "simhei.fnt" below it
    xString LauncherFolder;         // ends with "/": where "simhei.fnt" and "simhei.ttf" go
    xString SystemFontsFolder;      // ends with "/"; empty when the system has none
    bool HasExpectedChecksum = false;  // false: no launcher-folder copy is ever good
    uint32_t ExpectedChecksum = 0;     // CRC-32C (seed 0) of the published font
    // The font is installed only when its unpacked bytes are the ones this publisher sealed
    // ("simhei.ttf.seal" and its signature beside the packed font); otherwise it is refused at
    // once, without further attempts.
    bool SealRequired = false;
    Sha256Digest Publisher{};
};

// The copies of the font as found on disk. A copy in the system's Fonts folder is checked like the
// launcher's own: any file of that name may lie there.
struct FontFacts
{
    bool SystemReadable = false;  // "simhei.ttf" in the system's Fonts folder exists and was read whole
    uint32_t SystemChecksum = 0;
    bool LocalReadable = false;  // "simhei.ttf" beside the launcher exists and was read whole
    uint32_t LocalChecksum = 0;
};
// The decision alone: false when the Fonts folder's copy or the local copy is good (read whole,
// with the expected checksum).
bool FontNeededFor(const FontFacts& facts, const FontInstallSettings& settings);
// Looks at the disk and decides.
bool FontNeedsInstall(const FontInstallSettings& settings);

// "0x1234ABCD" or 8 hex digits as the expected checksum; false for anything else (the
// deployment setting is then missing or wrong).
bool ParseFontChecksum(const xNarrowString& text, uint32_t& checksum);

// The thread's work, run on the calling thread: up to kFontInstallAttempts attempts, fewer when the
// publisher's seal refuses the font. True when a
// good font is in place. Clears FontDownloading in every case, so that a game never waits for a
// font that will not come (the game then starts without it, after a log line).
bool InstallFont(const FontInstallSettings& settings);

// Called once by start-up: starts the font thread when the font is needed (setting
// FontDownloading first), otherwise clears the flag. Returns at once.
void StartFontInstall(const FontInstallSettings& settings);

// The system's Fonts folder ("/"-terminated), or empty where there is none.
xString SystemFontsFolder();
