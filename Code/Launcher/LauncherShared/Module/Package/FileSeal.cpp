/*
 * Writes and reads the line-record text of a file seal and checks a file against it.
 * OpenSignedSeal verifies the detached signature over the raw seal bytes first and parses the text
 * only after it holds. CheckFileSeal then tests the parsed seal in order: name, size and SHA-256,
 * then expiry, then serial. FormatFileSeal writes the header first and the same record kinds that
 * ParseFileSeal requires.
 */
#include "Launcher/LauncherShared/Module/Package/FileSeal.h"

#include "Launcher/LauncherShared/Module/Package/DetachedSignature.h"
#include "Launcher/LauncherShared/Module/Package/RecordLines.h"

#include <string>

namespace {

constexpr char kHeader[] = "korvane-seal 1";

}  // namespace

xNarrowString FormatFileSeal(const FileSeal& seal)
{
    xNarrowString text = xNarrowString(kHeader) + "\nfile " + seal.File + "\n";
    text.AppendFormat("size %llu\nsha256 %s\nserial %llu\n", static_cast<unsigned long long>(seal.Size),
                      FormatSha256(seal.Sha256).CStr(), static_cast<unsigned long long>(seal.Serial));
    // Expires 0 means never and is left out, matching the parser, which refuses "expires 0".
    if (seal.Expires)
        text.AppendFormat("expires %llu\n", static_cast<unsigned long long>(seal.Expires));
    return text;
}

bool ParseFileSeal(const uint8_t* text, size_t size, FileSeal& out, xNarrowString& error)
{
    // out starts from defaults, so a seal without an expires line keeps Expires at 0. A failed
    // parse may still leave some fields filled.
    out = FileSeal();
    const std::string all(reinterpret_cast<const char*>(text), size);
    // NUL and CR are refused before lines are split, so a seal with CRLF line ends fails here.
    if (all.find('\0') != std::string::npos || all.find('\r') != std::string::npos)
        return error = "the seal holds control characters", false;
    bool file = false, length = false, hash = false, serial = false, expires = false;
    size_t lineNumber = 0;
    for (const RecordLine& line : ReadRecordLines(all)) {
        // The first line is rebuilt from its kind and value and must equal the header exactly.
        if (++lineNumber == 1) {
            if (line.Kind + (line.HasValue ? " " + line.Value : std::string()) != kHeader)
                return error = "not a seal (its first line is not \"korvane-seal 1\")", false;
            continue;
        }
        const std::string& kind = line.Kind;
        const std::string& value = line.Value;
        // Kinds not listed below leave good true and are skipped. A repeated kind still overwrites
        // the field before the error returns.
        bool good = true, repeated = false;
        if (kind == "file") {
            repeated = file;
            good = !value.empty();
            out.File = xNarrowString(value.c_str());
            file = true;
        } else if (kind == "size") {
            repeated = length;
            good = ReadDecimal(value, out.Size);
            length = true;
        } else if (kind == "sha256") {
            repeated = hash;
            // The 64-digit length is checked before the text reaches ParseSha256.
            good = value.size() == 64 && ParseSha256(xNarrowString(value.c_str()), out.Sha256);
            hash = true;
        } else if (kind == "serial") {
            repeated = serial;
            good = ReadDecimal(value, out.Serial);
            serial = true;
        } else if (kind == "expires") {
            repeated = expires;
            // Zero is refused because Expires 0 stands for never.
            good = ReadDecimal(value, out.Expires) && out.Expires != 0;
            expires = true;
        }
        // lineNumber counts the records ReadRecordLines returns, header included.
        if (!good || repeated)
            return error = xNarrowString::Printf("line %u of the seal is malformed or repeated", unsigned(lineNumber)),
                   false;
    }
    // Expires is the only optional record. An empty text yields no lines and fails here, not at
    // the header test.
    if (!file || !length || !hash || !serial)
        return error = "the seal lacks its file, size, sha256 or serial line", false;
    return true;
}

const char* SealCheckText(SealCheck check)
{
    switch (check) {
    case SealCheck::Good:
        return "sealed by the publisher";
    case SealCheck::OtherFile:
        return "the file is not the one the seal vouches for";
    case SealCheck::Expired:
        return "the seal has expired";
    case SealCheck::Replayed:
        return "the seal is older than one accepted before (a replayed publication)";
    }
    return "unknown";
}

SealCheck CheckFileSeal(const FileSeal& seal, const xNarrowString& fileName, const uint8_t* bytes, size_t size,
                        uint64_t now, uint64_t highestSerial)
{
    // The name is compared exactly and the hash is computed only when name and size already match.
    if (seal.File != fileName || seal.Size != size || Sha256(bytes, size) != seal.Sha256)
        return SealCheck::OtherFile;
    // At now == Expires the seal has already expired.
    if (seal.Expires != 0 && now >= seal.Expires)
        return SealCheck::Expired;
    // An equal serial is Good: with highestSerial 100, serial 100 passes and 99 is Replayed.
    if (seal.Serial < highestSerial)
        return SealCheck::Replayed;
    return SealCheck::Good;
}

bool OpenSignedSeal(const xNarrowString& name, const uint8_t* sealText, size_t sealSize, const uint8_t* signature,
                    size_t signatureSize, const Sha256Digest& publisher, FileSeal& seal, xNarrowString& why)
{
    xNarrowString detail;
    const SignatureCheck check =
        VerifyDetachedSignature(sealText, sealSize, signature, signatureSize, publisher, detail);
    // why reads, for example, "the seal of X: the signature does not match the file (detail)",
    // with the parenthesis only when the platform gave details.
    if (check != SignatureCheck::Valid) {
        why = "the seal of " + name + ": " + SignatureCheckText(check) +
              (detail.IsEmpty() ? xNarrowString() : " (" + detail + ")");
        return false;
    }
    // The text is parsed only after its signature holds; a parse failure leaves its message in
    // why.
    return ParseFileSeal(sealText, sealSize, seal, why);
}
