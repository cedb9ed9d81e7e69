/*
 * Fetches files that must come from the pinned publisher, each together with name.seal and
 * name.seal.sig. Per server, it keeps the highest publish serial accepted so far in
 * PublishSerials.txt, so that a sealed file with an older serial is refused. FetchBytes downloads
 * a file into the folder, reads it back within a limit and deletes the copy. FetchSealedFile
 * fetches the file, seal and signature in that order, opens the signed seal, checks it against the
 * contents, the clock and the stored serial, and then raises that serial. FetchFileSeal does only
 * the seal part and leaves the content check to the caller. SealedVersionFetch wraps
 * FetchSealedFile for the version lookup.
 */
#include "Launcher/LauncherShared/Module/Update/SealedFile.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/RecordLines.h"
#include "Launcher/LauncherShared/Module/Package/VersionIndex.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/LauncherShared/Module/Update/SignedIndex.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

// 1 MiB limits on the sealed file and on the serials file.
constexpr uint64_t kMaxSealedFileSize = 1u << 20;
constexpr uint64_t kMaxSerialsSize = 1u << 20;

struct SerialLine
{
    uint64_t Serial;
    std::string Key;
};

// "<serial> <server>" lines; malformed lines are dropped.
std::vector<SerialLine> ReadSerials(const xString& folder)
{
    // A missing file, or one over the limit, gives an empty list. Lines with no value, or whose
    // first field is not decimal, are dropped.
    std::vector<SerialLine> lines;
    ByteVector bytes;
    if (!ReadSmallFile(folder + Utf8ToUtf16(kPublishSerialsName), kMaxSerialsSize, bytes))
        return lines;
    for (const RecordLine& line : ReadRecordLines(std::string(bytes.begin(), bytes.end()))) {
        uint64_t serial = 0;
        if (line.HasValue && ReadDecimal(line.Kind, serial))
            lines.push_back({serial, line.Value});
    }
    return lines;
}

}  // namespace

uint64_t StoredPublishSerial(const xString& folder, const xNarrowString& serverKey)
{
    // 0 when the server has no line. If the same key appears more than once, the highest serial
    // wins.
    uint64_t highest = 0;
    for (const SerialLine& line : ReadSerials(folder))
        if (line.Key == serverKey.CStr() && line.Serial > highest)
            highest = line.Serial;
    return highest;
}

bool StorePublishSerial(const xString& folder, const xNarrowString& serverKey, uint64_t serial)
{
    // Rewrites the file, keeping other servers' lines in order. For this key, only its first line
    // is kept. If that line already holds a serial at or above the new one, the function returns
    // true without writing, so the stored serial never goes down. For example, with 7 stored,
    // storing 5 leaves 7, while storing 9 writes "9 key".
    std::vector<SerialLine> lines = ReadSerials(folder);
    std::string text;
    bool found = false;
    for (SerialLine& line : lines) {
        if (line.Key == serverKey.CStr()) {
            if (found)
                continue;
            found = true;
            if (line.Serial >= serial)
                return true;
            line.Serial = serial;
        }
        text += std::to_string(line.Serial) + " " + line.Key + "\n";
    }
    if (!found)
        text += std::to_string(serial) + " " + serverKey.CStr() + "\n";
    const xString path = folder + Utf8ToUtf16(kPublishSerialsName);
    StagedFile file;
    // Writes the new file through path + ".new" and commits only after a full write.
    if (!file.Create(path, path + u".new", ShareNone) || !file.File()->Write(text.data(), int64_t(text.size())))
        return false;
    return file.Commit();
}

std::function<xNarrowString(const xNarrowString& url)> SealedVersionFetch(const xNarrowString& serverKey,
                                                                          const Sha256Digest& publisher,
                                                                          xNarrowString& refusal)
{
    // `refusal` is captured by reference, so it must outlive the returned function.
    return [serverKey, publisher, &refusal](const xNarrowString& url) {
        const SealedFetchIo io{DefaultPackageIo().FetchManifest, [] { return uint64_t(std::time(nullptr)); }};
        ByteVector bytes;
        xNarrowString why;
        // Cleared on every call, so it only ever describes the latest fetch.
        refusal.Clear();
        // The address's folder: the seal files lie beside the version file.
        const uint32_t slash = url.FindLast('/');
        // For example, "x/y/V.txt" splits into base "x/y/" and name "V.txt". With no slash, the
        // base is empty and the name is the whole address.
        const xNarrowString baseUrl = slash == xNarrowString::NotFound ? xNarrowString() : url.Substring(0, slash + 1);
        const xNarrowString name = url.Substring(baseUrl.Length());
        SealedFetch fetched = FetchSealedFile(baseUrl, name, PackageLauncherFolder(), serverKey, publisher, io, bytes, why);
        if (fetched == SealedFetch::Refused)
            refusal = why;
        // NotFetched and Refused both give an empty string.
        return fetched == SealedFetch::Accepted ? FirstLineOf(bytes) : xNarrowString();
    };
}

xNarrowString FirstLineOf(const ByteVector& bytes)
{
    std::string text(bytes.begin(), bytes.end());
    // When there is no NUL, find returns npos and the min gives 2047, so a 3000-byte text without
    // a newline keeps its first 2047 bytes.
    text = text.substr(0, std::min<size_t>(text.find('\0'), 2047));
    // "\r\n" is cut first and "\n" next, so a lone CR stays in the line.
    size_t end = text.find("\r\n");
    if (end != std::string::npos)
        text.resize(end);
    end = text.find('\n');
    if (end != std::string::npos)
        text.resize(end);
    return xNarrowString(text.c_str());
}

namespace {


// Fetches `name` below baseUrl into folder, reads it back (at most `limit` bytes) and removes it.
bool FetchBytes(const xNarrowString& baseUrl, const xNarrowString& name, const xString& folder, uint64_t limit,
                const SealedFetchIo& io, ByteVector& bytes)
{
    const xString path = folder + Utf8ToUtf16(name);
    // The accept callback takes any temporary file, and the same limit bounds both the fetch and
    // the read-back.
    const bool fetched = io.Fetch(baseUrl + name, folder, limit, [](const xString&) { return true; }) ==
                             FetchResult::Complete &&
                         ReadSmallFile(path, limit, bytes);
    // The fetched copy is removed whether or not the fetch and read succeeded.
    GetFileSystem().DeleteFile(path);
    return fetched;
}

}  // namespace

SealedFetch FetchFileSeal(const xNarrowString& baseUrl, const xNarrowString& name, const xString& folder,
                          const Sha256Digest& publisher, const SealedFetchIo& io, FileSeal& seal, xNarrowString& why)
{
    const xNarrowString sealName = name + kSealSuffix;
    ByteVector sealText, signature;
    // The signature is fetched only after the seal. A missing piece is Refused rather than
    // NotFetched, because a pinned publisher always publishes a seal.
    if (!FetchBytes(baseUrl, sealName, folder, kMaxSealSize, io, sealText) ||
        !FetchBytes(baseUrl, sealName + kSignatureSuffix, folder, kMaxSignatureSize, io, signature)) {
        why = name + " is not sealed by the publisher (its seal or signature could not be fetched)";
        return SealedFetch::Refused;
    }
    if (!OpenSignedSeal(name, sealText.Data(), sealText.Size(), signature.Data(), signature.Size(), publisher, seal,
                        why))
        return SealedFetch::Refused;
    // A seal validly signed for another file name cannot be reused for this one.
    if (seal.File != name) {
        why = "the seal of " + name + " vouches for " + seal.File;
        return SealedFetch::Refused;
    }
    // Expires 0 means no expiry. Otherwise the seal counts as expired from the second it names
    // onward.
    if (seal.Expires != 0 && io.UnixNow() >= seal.Expires) {
        why = name + ": " + SealCheckText(SealCheck::Expired);
        return SealedFetch::Refused;
    }
    return SealedFetch::Accepted;
}

SealedFetch FetchSealedFile(const xNarrowString& baseUrl, const xNarrowString& name, const xString& folder,
                            const xNarrowString& serverKey, const Sha256Digest& publisher, const SealedFetchIo& io,
                            ByteVector& bytes, xNarrowString& why)
{
    const xNarrowString sealName = name + kSealSuffix;
    const xNarrowString names[3] = {name, sealName, sealName + kSignatureSuffix};
    const uint64_t limits[3] = {kMaxSealedFileSize, kMaxSealSize, kMaxSignatureSize};
    ByteVector contents[3];
    int missing = -1;  // the first file that did not come
    // Stops at the first file that fails. Index 0 means the file itself did not come (NotFetched),
    // while 1 or 2 means its seal or signature did not (Refused).
    for (int i = 0; i < 3 && missing < 0; ++i)
        if (!FetchBytes(baseUrl, names[i], folder, limits[i], io, contents[i]))
            missing = i;
    if (missing == 0) {
        why = name + " could not be fetched";
        return SealedFetch::NotFetched;
    }
    if (missing > 0) {
        // The file came without its seal: an unsigned server, which a pinned publisher refuses.
        why = name + " is not sealed by the publisher (" + names[missing] + " could not be fetched)";
        return SealedFetch::Refused;
    }
    FileSeal seal;
    if (!OpenSignedSeal(name, contents[1].Data(), contents[1].Size(), contents[2].Data(), contents[2].Size(), publisher,
                        seal, why))
        return SealedFetch::Refused;
    // The stored highest serial and the current time go to CheckFileSeal, which decides whether
    // the seal's serial and expiry are accepted.
    const uint64_t highest = StoredPublishSerial(folder, serverKey);
    SealCheck check = CheckFileSeal(seal, name, contents[0].Data(), contents[0].Size(), io.UnixNow(), highest);
    if (check != SealCheck::Good) {
        why = name + ": " + SealCheckText(check) +
              xNarrowString::Printf(" (serial %llu, highest accepted %llu)", static_cast<unsigned long long>(seal.Serial),
                                    static_cast<unsigned long long>(highest));
        return SealedFetch::Refused;
    }
    // The serial is stored only when it is higher. A failed store is logged, but the file is still
    // accepted.
    if (seal.Serial > highest && !StorePublishSerial(folder, serverKey, seal.Serial))
        KLOG_ERROR("Cannot keep the publish serial %llu in %s", static_cast<unsigned long long>(seal.Serial),
                   Utf16ToUtf8(folder + Utf8ToUtf16(kPublishSerialsName)).Begin());
    KLOG("%s verified: sealed by the pinned publisher, serial %llu", name.Begin(),
         static_cast<unsigned long long>(seal.Serial));
    // `bytes` receives the file only on acceptance.
    bytes = std::move(contents[0]);
    return SealedFetch::Accepted;
}
