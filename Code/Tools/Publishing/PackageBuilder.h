#pragma once
// Builds a client package: every file laid end to end in name order, each stored plainly or as
// an Lzma86 stream (x86 branch filter for executables), whichever is smaller, together with the
// records the manifest lists. Files are encoded on several threads; the output does not depend
// on the number of threads.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"
#include "Launcher/LauncherShared/Module/Package/PackageManifest.h"

#include <cstdint>
#include <functional>

// Offsets and sizes in the manifest are 32-bit; the launcher unpacks at most 1 GiB per entry.
inline constexpr uint64_t kMaxPackageSize = 0xFFFFFFFFull;
inline constexpr uint64_t kMaxPackageFileSize = 0x40000000ull;
// The encoder's memory grows with its dictionary (about ten times it per thread), so files get
// the smallest power of two that holds them, from 4 KiB up to this.
inline constexpr uint32_t kMaxPackageDictionary = 8u << 20;

// The order of files in the package (and of their chunks in the chunk file): by name, bytewise.
inline bool PackageNameOrder(const xNarrowString& a, const xNarrowString& b)
{
    return a.Compare(b) < 0;
}

struct PackageSource
{
    xNarrowString Name;  // relative path, "/" between folders, UTF-8
    uint64_t Size = 0;   // size from the folder listing (limits and progress)
    // Reads the whole file into `bytes`; on false `error` says why.
    std::function<bool(ByteVector& bytes, xNarrowString& error)> Read;
};

// How files are encoded: LZMA at an effort from 0 (fastest) to 9 (smallest), or every file stored
// as it is without a compression attempt (quick test packages).
struct EntryEncoding
{
    bool StoreOnly = false;
    int Level = 9;
};

struct PackageOptions
{
    bool WithXxHash = false;  // also record xxHash32 of every file and of the package
    uint32_t Jobs = 0;        // encoding threads; 0 means one per processor
    EntryEncoding Encoding;
    uint64_t MaxPackageSize = kMaxPackageSize;  // lowered only by tests
    // Called on the calling thread after each entry was written.
    std::function<void(uint64_t doneBytes, uint64_t totalBytes, uint32_t doneFiles, uint32_t totalFiles)> Progress;
};

// Receives the package bytes in order.
class PackageSink
{
public:
    virtual ~PackageSink() = default;
    virtual bool Write(const uint8_t* data, size_t length) = 0;
};

class MemoryPackageSink : public PackageSink
{
public:
    explicit MemoryPackageSink(ByteVector& out) : Out_(out) {}
    bool Write(const uint8_t* data, size_t length) override;
private:
    ByteVector& Out_;
};

// Null when the launcher installs a file of this name (CheckPublishedEntryName); otherwise the
// error that names the file and why it is refused.
bool IsValidPackageName(const xNarrowString& name, xNarrowString& error);
// True for files the x86 branch filter helps: .exe/.dll/.sys/.ocx/.cpl/.scr names and any file
// that starts with an MZ header pointing at a "PE\0\0" signature.
bool IsPortableExecutable(const xNarrowString& name, const uint8_t* data, size_t size);
uint32_t PackageDictionarySize(uint64_t fileSize);
// Encodes one file: `data` receives the Lzma86 stream when it is smaller than the file, else a
// copy of the file (also when the encoder gives up, and always with StoreOnly). False only when
// the stream it produced does not unpack to the file.
bool EncodePackageEntry(const xNarrowString& name, const ByteVector& bytes, ByteVector& data, bool& compressed,
                        xNarrowString& error, const EntryEncoding& encoding = EntryEncoding());

// Sorts `sources` by name (byte order), refuses names the launcher would not install (and two
// names it would install to one file), files over 1 GiB and packages over 4 GiB - 1, and streams
// the package into `sink`. The manifest lists the entries in package order. On false nothing in
// `manifest` is meaningful and `error` says why.
bool BuildPackage(AlignedVector<PackageSource>& sources, const PackageOptions& options, PackageSink& sink,
                  PackageManifest& manifest, xNarrowString& error);

// Test and fixture helper: files given in memory, package returned in memory.
struct MemoryFile
{
    xNarrowString Name;
    ByteVector Bytes;
};
bool BuildPackageInMemory(const AlignedVector<MemoryFile>& files, const PackageOptions& options, ByteVector& package,
                          PackageManifest& manifest, xNarrowString& error);
