#pragma once
// Writes one package entry's file from its package data (stored bytes or an Lzma86 stream fed in
// pieces) through a temporary name beside it, renamed into place only when complete, so a crash
// or a failure never leaves a half-written file under the real name.
#include "Engine/Common/StagedFile.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

#include <memory>

class Lzma86StreamDecoder;

class EntryWriter
{
public:
    // `entry` must have passed RefuseUnsafeEntries (its name stays under clientFolder).
    EntryWriter(const xString& clientFolder, const PackageEntry& entry);
    ~EntryWriter();
    EntryWriter(const EntryWriter&) = delete;
    EntryWriter& operator=(const EntryWriter&) = delete;

    // Creates the missing folders and the temporary file; false (with a log line) on failure.
    bool Open();
    // The next piece of the entry's package data; false once writing or unpacking failed.
    bool Feed(const uint8_t* data, size_t size);
    // Completes the file and renames it into place; false leaves the old file as it was.
    bool Commit();
    // Drops the temporary file.
    void Abandon();

    static const char16_t* TemporarySuffix() { return u".ktmp"; }

private:
    bool WriteOut(const uint8_t* data, size_t size);

    const PackageEntry& Entry_;
    xString Path_;
    StagedFile File_;
    std::unique_ptr<Lzma86StreamDecoder> Decoder_;
    uint64_t Fed_ = 0;
    bool Failed_ = false;
};
