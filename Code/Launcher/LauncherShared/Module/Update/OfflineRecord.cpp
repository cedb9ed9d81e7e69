/*
 * Writes, checks and holds the offline-play record for the launcher. RecordVerifiedClient hashes
 * the stored manifest and fingerprints the files it lists, using ReadFolderFacts, then writes the
 * record through a staged file. CheckOfflinePlay repeats those measurements for the version named
 * in the record and leaves the verdict to DecideOfflinePlay. The resulting offer lives in
 * mutex-guarded globals: SetOfflineOffer and ClearOfflineOffer write it, and CurrentOfflineOffer
 * reads it.
 */
#include "Launcher/LauncherShared/Module/Update/OfflineRecord.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/ManifestFile.h"
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"

#include <mutex>

namespace {

// Size limit passed to ReadSmallFile when the record is read.
constexpr uint64_t kMaxRecordSize = 4096;

// Guards Offered and OfferedVersion, which are only touched under this lock so the flag and
// version are always read as a pair.
std::mutex OfferMutex;
bool Offered = false;
xNarrowString OfferedVersion;

// The stored manifest's SHA-256 and the folder's fingerprint by its entries; false when the
// manifest is missing or unreadable.
bool ReadFolderFacts(const xString& manifestPath, const xString& clientFolder, Sha256Digest& manifest,
                     Sha256Digest& files)
{
    ByteVector bytes;
    // The manifest is read twice: its raw bytes give the SHA-256, and the parse gives the entry
    // list.
    if (!ReadSmallFile(manifestPath, kDefaultManifestLimit, bytes))
        return false;
    PackageManifest parsed;
    if (LoadManifestFile(manifestPath, kDefaultManifestLimit, parsed) != ManifestLoad::Loaded)
        return false;
    // Hashing the raw bytes means any byte change, even one that parses the same, shows as
    // ManifestChanged.
    manifest = Sha256(bytes.Data(), bytes.Size());
    FileSystem& fs = GetFileSystem();
    files = ClientFilesFingerprint(parsed.Entries, [&](const xString& name) {
        FileStamp stamp;
        // A name that could lead out of the folder is never looked up: it counts as missing.
        if (CheckEntryName(name) != nullptr)
            return stamp;
        const FileInfo info = fs.GetFileInfo(clientFolder + name);
        // A folder under the name leaves Size all bits set, so it fingerprints the same as a
        // missing file.
        if (info.Exists && !info.IsFolder) {
            stamp.Size = info.Size;
            stamp.Modified = info.Modified;
        }
        return stamp;
    });
    return true;
}

// For example, version "123" gives the launcher folder plus "Startup123.crc".
xString ManifestPathOf(const xString& launcherFolder, const xNarrowString& version)
{
    return launcherFolder + Utf8ToUtf16("Startup" + version + ".crc");
}

}  // namespace

bool RecordVerifiedClient(const xString& launcherFolder, const xString& clientFolder, const xNarrowString& sid,
                          const xNarrowString& version, const xNarrowString& manifestName)
{
    const xString recordPath = launcherFolder + Utf8ToUtf16(kVerifiedClientName);
    VerifiedClient record;
    record.Sid = sid;
    record.Version = version;
    // A line break in the sid would add a line to the record's line-based text, so such a sid is
    // refused.
    const bool oneLine = sid.Find("\n") == xNarrowString::NotFound && sid.Find("\r") == xNarrowString::NotFound;
    if (!oneLine || !ReadFolderFacts(launcherFolder + Utf8ToUtf16(manifestName), clientFolder, record.Manifest, record.Files)) {
        // A stale record must not outlive the client it described.
        GetFileSystem().DeleteFile(recordPath);
        KLOG_ERROR("The verified client could not be recorded");
        return false;
    }
    const xNarrowString text = FormatVerifiedClient(record);
    StagedFile file;
    // The text goes to "<record>.new" first and replaces the record only on Commit; any failing
    // step removes the old record.
    if (!file.Create(recordPath, recordPath + u".new", ShareNone) || !file.File()->Write(text.CStr(), int64_t(text.Length())) ||
        !file.Commit()) {
        GetFileSystem().DeleteFile(recordPath);
        KLOG_ERROR("The verified client could not be recorded");
        return false;
    }
    KLOG("Verified client recorded: version %s for server %s", version.CStr(), sid.CStr());
    return true;
}

OfflineCheck CheckOfflinePlay(const xString& launcherFolder, const xString& clientFolder, const xNarrowString& sid,
                              const xNarrowString& version)
{
    OfflineFacts facts;
    facts.Sid = sid;
    facts.Version = version;
    ByteVector bytes;
    if (ReadSmallFile(launcherFolder + Utf8ToUtf16(kVerifiedClientName), kMaxRecordSize, bytes)) {
        // The trailing zero lets the bytes be taken as a C string.
        bytes.PushBack(0);
        facts.HasRecord = ParseVerifiedClient(xNarrowString(reinterpret_cast<const char*>(bytes.Data())), facts.Record);
    }
    if (facts.HasRecord)
        facts.ManifestRead = ReadFolderFacts(ManifestPathOf(launcherFolder, facts.Record.Version), clientFolder,
                                             facts.Manifest, facts.Files);
    OfflineCheck check;
    check.Verdict = DecideOfflinePlay(facts);
    if (check.Verdict == OfflineVerdict::Offered)
        check.Version = facts.Record.Version;
    return check;
}

void SetOfflineOffer(const OfflineCheck& check)
{
    std::lock_guard<std::mutex> guard(OfferMutex);
    Offered = check.Verdict == OfflineVerdict::Offered;
    // The version is emptied when nothing is offered, so a later read never returns an older
    // offer's version.
    OfferedVersion = Offered ? check.Version : xNarrowString();
}

void ClearOfflineOffer()
{
    // A default OfflineCheck has the verdict NeverVerified, which withdraws the offer.
    SetOfflineOffer(OfflineCheck());
}

bool CurrentOfflineOffer(xNarrowString& version)
{
    std::lock_guard<std::mutex> guard(OfferMutex);
    version = OfferedVersion;
    return Offered;
}
