/*
 * Writes and reads the record of the last verified client, fingerprints the client files on disk,
 * and decides whether the client may start without the server. FormatVerifiedClient and
 * ParseVerifiedClient write and read a key=value text holding the server id, the version and two
 * SHA-256 digests. ClientFilesFingerprint hashes each listed file's name, size and modification
 * stamp. DecideOfflinePlay compares such facts with the stored record to give one verdict.
 */
#include "Launcher/LauncherShared/Module/Update/OfflinePlay.h"

#include "Launcher/LauncherShared/Module/Package/RecordLines.h"
#include "Launcher/LauncherShared/Module/Update/VersionLookup.h"

#include <string>

namespace {

void AddUnsigned64(Sha256Stream& stream, uint64_t value)
{
    // Little-endian bytes keep the fingerprint independent of the machine's byte order; for
    // example, 1 becomes 01 followed by seven 00 bytes.
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = uint8_t(value >> (8 * i));
    stream.Update(bytes, sizeof(bytes));
}

}  // namespace

xNarrowString FormatVerifiedClient(const VerifiedClient& record)
{
    // Each line ends in "\n", the form ParseVerifiedClient reads back.
    return "sid=" + record.Sid + "\nversion=" + record.Version + "\nmanifest=" + FormatSha256(record.Manifest) +
           "\nfiles=" + FormatSha256(record.Files) + "\n";
}

bool ParseVerifiedClient(const xNarrowString& text, VerifiedClient& record)
{
    const std::string all(text.CStr());
    bool sid = false, version = false, manifest = false, files = false;
    VerifiedClient parsed;
    for (std::string line : SplitLines(all)) {
        // A trailing CR is dropped, so a record with CRLF line ends parses the same way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t equals = line.find('=');
        // Lines without "=" are skipped, and the value keeps any further "=".
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const xNarrowString value(line.substr(equals + 1).c_str());
        // The first accepted value of each key is kept. A sid is always accepted, while a refused
        // version or digest may be given again by a later line.
        if (key == "sid" && !sid) {
            parsed.Sid = value;
            sid = true;
        } else if (key == "version" && !version) {
            parsed.Version = value;
            version = !value.IsEmpty() && IsUsableVersion(Utf8ToUtf16(value));
        } else if (key == "manifest" && !manifest) {
            manifest = ParseSha256(value, parsed.Manifest);
        } else if (key == "files" && !files) {
            files = ParseSha256(value, parsed.Files);
        }
    }
    // All four keys must be accepted; otherwise `record` is left untouched.
    if (!(sid && version && manifest && files))
        return false;
    record = parsed;
    return true;
}

Sha256Digest ClientFilesFingerprint(const PackageEntryList& entries,
                                    const std::function<FileStamp(const xString& name)>& stampOf)
{
    Sha256Stream stream;
    // The entry count, together with each name's length, makes the hashed bytes decode one way
    // only.
    AddUnsigned64(stream, entries.Size());
    for (const PackageEntry& entry : entries) {
        const xNarrowString name = Utf16ToUtf8(entry.Name);
        // The length first, so that no two lists of names run together into the same bytes.
        AddUnsigned64(stream, name.Length());
        stream.Update(name.CStr(), name.Length());
        // A change to any file's size or modification time, to a name, or to the entry order gives
        // a different digest.
        const FileStamp stamp = stampOf(entry.Name);
        AddUnsigned64(stream, stamp.Size);
        AddUnsigned64(stream, uint64_t(stamp.Modified));
    }
    return stream.Finish();
}

// Checks run in order and the first mismatch is the verdict. Example: a record for version "2"
// with "3" chosen gives OtherServer even when the files match.
OfflineVerdict DecideOfflinePlay(const OfflineFacts& facts)
{
    if (!facts.HasRecord)
        return OfflineVerdict::NeverVerified;
    // A chosen version must be the verified one; before any choice the server id must be.
    if (!facts.Version.IsEmpty() ? facts.Version != facts.Record.Version : facts.Sid != facts.Record.Sid)
        return OfflineVerdict::OtherServer;
    // A manifest that could not be read counts as changed.
    if (!facts.ManifestRead || facts.Manifest != facts.Record.Manifest)
        return OfflineVerdict::ManifestChanged;
    if (facts.Files != facts.Record.Files)
        return OfflineVerdict::FilesChanged;
    return OfflineVerdict::Offered;
}

const char* OfflineVerdictText(OfflineVerdict verdict)
{
    switch (verdict) {
    case OfflineVerdict::Offered: return "the client folder matches the last verified client";
    case OfflineVerdict::NeverVerified: return "no client was ever verified here";
    case OfflineVerdict::OtherServer: return "the last verified client is for another server or version";
    case OfflineVerdict::ManifestChanged: return "the stored manifest is not the verified one";
    case OfflineVerdict::FilesChanged: return "the client files changed since they were verified";
    // Values not listed give "unknown".
    default: return "unknown";
    }
}
