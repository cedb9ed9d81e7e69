#pragma once
// Writes one package entry's file from its package data (stored bytes or an Lzma86 stream fed in
// pieces) through a temporary name beside it. The file replaces the old one only when it has the
// manifest's size and checksum, so neither a crash, nor a failure, nor bytes that are not the
// entry's (a re-published package, a lying server, an unpacking bomb) ever put a wrong file in
// place. Writes stay inside the client folder (ClientFiles.h).
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"
#include "Launcher/LauncherShared/Module/Package/Sha256.h"

#include <memory>

class ClientTempFile;
class Lzma86StreamDecoder;

class EntryWriter
{
public:
    // `entry` must have passed RefuseUnsafeEntries (its name stays under clientFolder).
    EntryWriter(const xString& clientFolder, const PackageEntry& entry);
    ~EntryWriter();
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // Creates the missing folders and the temporary file; false on failure (see Problem()).
    bool Open();
    // The next piece of the entry's package data; false once writing, unpacking or checking
    // failed.
    bool Feed(const uint8_t* data, size_t size);
    // Checks size and checksum and renames the file into place; false leaves the old file as it
    // was.
    bool Commit();
    // Drops the temporary file.
    void Abandon();
    // Why the entry was not written, in words; empty while nothing failed.
    const char* Problem() const { return Problem_; }
    // True when the failure lies in the local disk (space, rights, links) rather than the data.
    bool FailedLocally() const { return Local_; }

    // True when the bytes came whole but are not those the signed index vouches for.
    bool FailedStrongHash() const { return NotAsSigned_; }

    static const char16_t* TemporarySuffix() { return kEntryTemporarySuffix; }

private:
    bool WriteOut(const uint8_t* data, size_t size);
    bool Fail(const char* problem, bool local);

    const PackageEntry& Entry_;
    xString ClientFolder_;
    std::unique_ptr<ClientTempFile> File_;
    std::unique_ptr<Lzma86StreamDecoder> Decoder_;
    uint64_t Fed_ = 0;
    uint64_t Written_ = 0;
    uint32_t Crc_ = 0;
    XxHash32Stream Hash_;
    std::unique_ptr<Sha256Stream> Strong_;  // only for an entry the signed index vouches for
    const char* Problem_ = "";
    bool Failed_ = false;
    bool Local_ = false;
    bool NotAsSigned_ = false;
};
