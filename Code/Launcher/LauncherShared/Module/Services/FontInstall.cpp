/*
 * Fetches, unpacks, checks and writes the font beside the launcher on a thread of its own, and
 * decides from checksums on disk whether that is needed at all. StartFontInstall checks the disk,
 * sets FontDownloading and starts a FontRunnable, whose Run calls InstallFont. InstallFont repeats
 * TryInstallFont up to kFontInstallAttempts times and clears the flag on every way out. When
 * SealRequired is set, each attempt fetches the publisher's seal first. It then downloads the
 * packed file while counting bytes into FontBytesReceived, unpacks it in memory, checks it against
 * the seal, writes it, and re-reads the disk through FontNeedsInstall, so one checksum rule
 * decides both before and after.
 */
#include "Launcher/LauncherShared/Module/Services/FontInstall.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xThread.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/SealedFile.h"

#include <algorithm>
#include <ctime>
#include <memory>

// Written by start-up and by the font thread, and read by the loading window, which run on
// different threads; hence atomic.
std::atomic<bool> FontDownloading{false};
// Reset to zero at the start of each attempt and handed to the download, so the progress shown
// restarts with every attempt.
std::atomic<uint64_t> FontBytesReceived{0};

namespace {

const char16_t kFontFile[] = u"simhei.ttf";
const char kPackedFontFile[] = "simhei.fnt";

// A file of at most `limit` bytes opened for reading, with its size; null when it is missing or
// larger.
std::unique_ptr<FileHandle> OpenAtMost(const xString& path, uint64_t limit, int64_t& size)
{
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenRead(path, true));
    // Size is -1 when the open fails, so the single check below rejects both a missing file and
    // one over the limit; `size` is set in either case.
    size = file ? file->Size() : -1;
    if (size < 0 || uint64_t(size) > limit)
        return nullptr;
    return file;
}

// Reads a whole file of at most `limit` bytes; false when it is missing, larger or unreadable.
bool ReadWholeFile(const xString& path, uint64_t limit, ByteVector& out)
{
    int64_t size = 0;
    std::unique_ptr<FileHandle> file = OpenAtMost(path, limit, size);
    if (!file)
        return false;
    out.Resize(size_t(size));
    // An empty file needs no read and yields an empty buffer; otherwise a short or failed read
    // makes the whole call false.
    const bool read = size == 0 || file->Read(out.Data(), size);
    file->Close();
    return read;
}

// The CRC-32C of a whole file of at most `limit` bytes, read a piece at a time (the font is
// checked at every start; it need not be held in memory for that); false when it is missing,
// larger or unreadable.
bool ChecksumWholeFile(const xString& path, uint64_t limit, uint32_t& checksum)
{
    constexpr int64_t kPiece = 64 * 1024;
    int64_t size = 0;
    std::unique_ptr<FileHandle> file = OpenAtMost(path, limit, size);
    if (!file)
        return false;
    ByteVector piece;
    // The buffer is one piece at most, and only the file's size when that is smaller; an empty
    // file skips the loop and yields checksum 0.
    piece.Resize(size_t(std::min(size, kPiece)));
    uint32_t crc = 0;
    // Each piece extends the running CRC-32C started at 0, by passing the previous value back in;
    // a 150 KiB file is read as pieces of 64, 64 and 22 KiB.
    for (int64_t left = size; left > 0;) {
        const int64_t count = std::min(left, kPiece);
        if (!file->Read(piece.Data(), count))
            return false;
        crc = Crc32c(piece.Data(), size_t(count), crc);
        left -= count;
    }
    file->Close();
    checksum = crc;
    return true;
}

bool WriteWholeFile(const xString& path, const ByteVector& bytes)
{
    // Not shared while it is written, as the game might otherwise load half a font.
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenWrite(path, false, 0));
    if (!file)
        return false;
    // An empty font writes nothing; the result of Close is required as well, so a file that fails
    // to close counts as not written.
    const bool written = bytes.IsEmpty() || file->Write(bytes.Data(), int64_t(bytes.Size()));
    return file->Close() && written;
}

// The outcome of one attempt, which decides whether InstallFont tries again.
enum class FontAttempt
{
    Installed,
    Failed,   // worth another attempt
    Refused,  // not the publisher's font: another attempt would fetch the same
};

// Logs the reason and deletes the packed file, so it does not stay beside the launcher; the caller
// stops retrying on Refused.
FontAttempt RefuseFont(const FontInstallSettings& settings, const xNarrowString& why)
{
    KLOG_ERROR("Font simhei.ttf refused: %s; it is not installed and the game starts without it", why.CStr());
    GetFileSystem().DeleteFile(settings.LauncherFolder + Utf8ToUtf16(xNarrowString(kPackedFontFile)));
    return FontAttempt::Refused;
}

// One attempt: (the publisher's seal,) fetch, unpack, (check against the seal,) write, check.
FontAttempt TryInstallFont(const FontInstallSettings& settings, int32_t attempt)
{
    FontBytesReceived = 0;
    FileSeal seal;
    // The seal fetch and the seal check share this clock, which counts seconds since the Unix
    // epoch.
    const SealedFetchIo io{DefaultPackageIo().FetchManifest, [] { return uint64_t(std::time(nullptr)); }};
    // The seal is fetched before the font, so a refused seal ends the attempt without downloading
    // the font.
    if (settings.SealRequired) {
        xNarrowString why;
        if (FetchFileSeal(settings.ResourceBaseUrl, Utf16ToUtf8(xString(kFontFile)), settings.LauncherFolder,
                          settings.Publisher, io, seal, why) != SealedFetch::Accepted)
            return RefuseFont(settings, why);
    }
    uint64_t size = 0;
    const xNarrowString url = settings.ResourceBaseUrl + kPackedFontFile;
    FileFetchRules rules;
    rules.MaxSize = kFontMaxBytes;
    const FetchResult fetched =
        DownloadFileChecked(settings.LauncherFolder, url, rules, &FontBytesReceived, &size);
    // Any result other than Complete counts as a failure worth another attempt.
    if (fetched != FetchResult::Complete) {
        LogMessage(LogLevelWarning, "Font download attempt %d of %d: %s not fetched (%s)", int(attempt), int(kFontInstallAttempts),
                     url.CStr(), FetchResultText(fetched));
        return FontAttempt::Failed;
    }
    {
        // Both copies are released before the written font is checked.
        ByteVector packed;
        ByteVector font;
        uint64_t unpackedSize = 0;
        // The declared unpacked size is checked against the limit before Lzma86Unpack runs, so a
        // packed file that declares more than 64 MiB is rejected without being unpacked.
        if (!ReadWholeFile(settings.LauncherFolder + Utf8ToUtf16(xNarrowString(kPackedFontFile)), kFontMaxBytes, packed) ||
            !Lzma86GetUnpackSize(packed.Data(), packed.Size(), unpackedSize) || unpackedSize > kFontMaxBytes ||
            !Lzma86Unpack(packed.Data(), packed.Size(), font)) {
            LogMessage(LogLevelWarning, "Font download attempt %d of %d: %s does not unpack", int(attempt),
                       int(kFontInstallAttempts), kPackedFontFile);
            return FontAttempt::Failed;
        }
        // Releases the packed bytes before the seal check and the write, so from here on only the
        // unpacked font is held.
        packed = ByteVector();
        // Checked before a byte of it is written: the font is a parser input for every program.
        if (settings.SealRequired &&
            CheckFileSeal(seal, seal.File, font.Data(), font.Size(), io.UnixNow(), 0) != SealCheck::Good)
            return RefuseFont(settings, xNarrowString::Printf("its %u bytes are not the ones the publisher sealed "
                                                              "(SHA-256 %s expected)",
                                                              unsigned(font.Size()), FormatSha256(seal.Sha256).CStr()));
        const xString fontPath = settings.LauncherFolder + kFontFile;
        // A failed write is only logged. The disk check below then decides the attempt, so an
        // unwritten font fails it unless another good copy is found.
        if (!WriteWholeFile(fontPath, font))
            LogMessage(LogLevelWarning, "Font download attempt %d of %d: %s could not be written", int(attempt),
                       int(kFontInstallAttempts), Utf16ToUtf8(fontPath).CStr());
    }
    // Re-reads the disk through the rule that started the install. With HasExpectedChecksum false
    // this check always reports a need, so every attempt ends Failed and all of them are spent.
    if (FontNeedsInstall(settings)) {
        LogMessage(LogLevelWarning, "Font download attempt %d of %d: simhei.ttf does not have the expected checksum", int(attempt),
                     int(kFontInstallAttempts));
        return FontAttempt::Failed;
    }
    return FontAttempt::Installed;
}

// The thread's body: it returns 0 when the font is in place and 1 otherwise.
class FontRunnable : public Runnable
{
public:
    explicit FontRunnable(const FontInstallSettings& settings) : Settings_(settings) {}
    uint32_t Run() override
    {
        try {
            return InstallFont(Settings_) ? 0 : 1;
        } catch (...) {
            // When InstallFont throws, it never reaches its own clearing of the flag, so the flag
            // is cleared here to let the game start.
            FontDownloading = false;
            KLOG_ERROR("Font installation stopped by an unexpected failure; the game starts without the font");
            return 1;
        }
    }

private:
    // A copy of the settings, so the thread does not depend on the caller's object.
    FontInstallSettings Settings_;
};

// The font thread of this process, its work and settings live as long as the process.
struct FontWork
{
    explicit FontWork(const FontInstallSettings& settings) : Work(settings) {}
    FontRunnable Work;
    Thread Worker;
};
AlignedVector<FontWork*>& FontWorks()
{
    // Allocated and never freed, so the list and the works it points to stay valid for the whole
    // process, during static destruction at exit too.
    static auto* works = new AlignedVector<FontWork*>;
    return *works;
}

}  // namespace

bool FontNeededFor(const FontFacts& facts, const FontInstallSettings& settings)
{
    // A copy is good only when it was read whole and matches a configured checksum; without a
    // configured checksum, no copy is good.
    const auto good = [&](bool readable, uint32_t checksum) {
        return readable && settings.HasExpectedChecksum && checksum == settings.ExpectedChecksum;
    };
    // Example: a readable system copy whose CRC-32C equals ExpectedChecksum makes this false
    // whatever the local copy is; with HasExpectedChecksum false it is true for any facts.
    return !good(facts.SystemReadable, facts.SystemChecksum) && !good(facts.LocalReadable, facts.LocalChecksum);
}

bool FontNeedsInstall(const FontInstallSettings& settings)
{
    FontFacts facts;
    // An empty SystemFontsFolder leaves SystemReadable false, so only the launcher's copy can
    // count.
    if (!settings.SystemFontsFolder.IsEmpty())
        facts.SystemReadable =
            ChecksumWholeFile(settings.SystemFontsFolder + kFontFile, kFontMaxBytes, facts.SystemChecksum);
    facts.LocalReadable = ChecksumWholeFile(settings.LauncherFolder + kFontFile, kFontMaxBytes, facts.LocalChecksum);
    return FontNeededFor(facts, settings);
}

bool ParseFontChecksum(const xNarrowString& text, uint32_t& checksum)
{
    const char* digits = text.CStr();
    size_t length = text.Length();
    // A 10-character text that starts with "0x" or "0X" loses the prefix; a text of any other
    // length must already be 8 characters.
    if (length == 10 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        digits += 2;
        length -= 2;
    }
    if (length != 8)
        return false;
    uint32_t value = 0;
    // Each hex digit shifts in four bits, most significant first, so "1234abcd" gives 0x1234ABCD.
    // Any character without a digit value rejects the whole text and leaves `checksum` unchanged.
    for (size_t i = 0; i < 8; ++i) {
        const int digit = HexDigitValue(digits[i]);
        if (digit < 0)
            return false;
        value = value << 4 | uint32_t(digit);
    }
    checksum = value;
    return true;
}

bool InstallFont(const FontInstallSettings& settings)
{
    // Set here as well as in StartFontInstall, so a direct call on the calling thread also shows
    // as downloading.
    FontDownloading = true;
    for (int32_t attempt = 1; attempt <= kFontInstallAttempts; ++attempt) {
        const FontAttempt result = TryInstallFont(settings, attempt);
        if (result == FontAttempt::Installed) {
            KLOG("Font simhei.ttf installed");
            FontDownloading = false;
            return true;
        }
        // Refused stops the loop at once; Failed falls through to the next attempt.
        if (result == FontAttempt::Refused) {
            FontDownloading = false;
            return false;
        }
    }
    // Waiting on would keep the game from ever starting; it starts without this font instead.
    KLOG_ERROR("Font simhei.ttf could not be installed after %d attempts; the game starts without it",
               int(kFontInstallAttempts));
    FontDownloading = false;
    return false;
}

void StartFontInstall(const FontInstallSettings& settings)
{
    // These warnings are logged at every start, whether or not the font is needed.
    if (!settings.SealRequired)
        LogMessage(LogLevelWarning, "No publisher is pinned: a fetched font is taken without the publisher's seal");
    if (!settings.HasExpectedChecksum)
        LogMessage(LogLevelWarning, "No expected font checksum is set: a font beside the launcher is never taken as good");
    // The disk is checked on the calling thread; when a good copy exists, no thread is made and
    // the flag is cleared.
    if (!FontNeedsInstall(settings)) {
        FontDownloading = false;
        return;
    }
    FontDownloading = true;
    auto* work = new FontWork(settings);
    // The work is put in the list before the thread starts, so it stays reachable while the thread
    // runs; it stays there even when the start fails.
    FontWorks().PushBack(work);
    if (!work->Worker.Start(&work->Work, u"FontInstall", 0, ThreadPriorityNormal)) {
        KLOG_ERROR("The font thread could not be started; the game starts without the font");
        FontDownloading = false;
    }
}
