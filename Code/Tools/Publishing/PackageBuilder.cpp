/*
 * Builds a package from named sources. CheckSources sorts and validates them, EncodingQueue
 * workers read, hash and encode files ahead of the writer, and the calling thread takes them in
 * sorted order, writes their bytes to the sink one after another and records each entry's offset,
 * sizes and checksums in the manifest. The queue lets workers run at most a window of files ahead
 * of the last file taken, which bounds the memory held by encoded but unwritten files. On any
 * failure the manifest is reset to empty.
 */
#include "Tools/Publishing/PackageBuilder.h"

#include "Engine/Common/WorkerGroup.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>

bool MemoryPackageSink::Write(const uint8_t* data, size_t length)
{
    // Appends at the end. A zero length skips memcpy, since the data pointer may then be null; the
    // write never fails.
    size_t at = Out_.Size();
    Out_.Resize(at + length);
    if (length)
        std::memcpy(Out_.Data() + at, data, length);
    return true;
}

namespace {

bool HasExecutableExtension(const xNarrowString& name)
{
    static const char* const kExtensions[] = {".exe", ".dll", ".sys", ".ocx", ".cpl", ".scr", ".drv"};
    // The extension starts at the last dot and is compared without case, so "setup.EXE" matches
    // and a name without a dot does not.
    uint32_t dot = name.FindLast('.');
    if (dot == xNarrowString::NotFound)
        return false;
    xNarrowString extension = name.Substring(dot);
    for (const char* candidate : kExtensions)
        if (extension.CompareNoCase(xNarrowString(candidate)) == 0)
            return true;
    return false;
}

uint32_t ReadLe32(const uint8_t* p)
{
    // Reads byte by byte, so any alignment works and the result is little-endian on every host.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One file on its way from the encoding threads to the writer.
struct EncodedSlot
{
    // Set only by a worker under Mutex_ once the slot holds its result; Take waits for it.
    bool Ready = false;
    bool Ok = false;
    bool Compressed = false;
    uint32_t Size = 0;
    uint32_t Crc = 0;
    uint32_t Xx = 0;
    ByteVector Data;
    xNarrowString Error;
};

class EncodingQueue
{
public:
    // Next_ is the next index a worker claims and Written_ is one past the last index taken; for
    // example, with a window of 8 and Written_ 3, workers claim indices up to 10.
    EncodingQueue(AlignedVector<PackageSource>& sources, bool withXx, const EntryEncoding& encoding, size_t window)
        : Sources_(sources), WithXx_(withXx), Encoding_(encoding), Window_(window)
    {
        Slots_.Resize(sources.Size());
    }

    void WorkerLoop()
    {
        for (;;) {
            size_t index;
            {
                std::unique_lock<std::mutex> lock(Mutex_);
                // Also wakes when every index is claimed, so idle workers leave.
                WorkCv_.wait(lock, [&] { return Abort_ || Next_ >= Slots_.Size() || Next_ < Written_ + Window_; });
                if (Abort_ || Next_ >= Slots_.Size())
                    return;
                index = Next_++;
            }
            EncodedSlot slot;
            // Exceptions are turned into a failed slot, so the thread does not end with one and
            // the slot still becomes Ready; otherwise Take would wait forever.
            try {
                EncodeOne(index, slot);
            } catch (const std::bad_alloc&) {
                slot.Ok = false;
                slot.Error = xNarrowString("out of memory while encoding ") + Sources_[index].Name;
            } catch (...) {
                slot.Ok = false;
                slot.Error = xNarrowString("unexpected failure while encoding ") + Sources_[index].Name;
            }
            std::lock_guard<std::mutex> lock(Mutex_);
            slot.Ready = true;
            Slots_[index] = std::move(slot);
            DoneCv_.notify_all();
        }
    }

    // Waits for entry `index` and hands it over; the slot's memory is released.
    EncodedSlot Take(size_t index)
    {
        std::unique_lock<std::mutex> lock(Mutex_);
        DoneCv_.wait(lock, [&] { return Slots_[index].Ready; });
        EncodedSlot slot = std::move(Slots_[index]);
        // The moved-from slot is reset to free its memory; each index is taken once, in the
        // increasing order of the BuildPackage loop.
        Slots_[index] = EncodedSlot();
        // Moving Written_ forward opens the window for more claims.
        Written_ = index + 1;
        WorkCv_.notify_all();
        return slot;
    }

    void Stop()
    {
        std::lock_guard<std::mutex> lock(Mutex_);
        // Workers waiting for work leave; a worker in the middle of a file finishes it first.
        Abort_ = true;
        WorkCv_.notify_all();
    }

private:
    void EncodeOne(size_t index, EncodedSlot& slot)
    {
        PackageSource& source = Sources_[index];
        ByteVector bytes;
        xNarrowString readError;
        if (!source.Read(bytes, readError)) {
            // slot.Ok stays false on these early returns, so Take gives the error.
            slot.Error = source.Name + ": " + (readError.IsEmpty() ? xNarrowString("cannot be read") : readError);
            return;
        }
        // The size recorded when the source was listed must match the bytes read; both the size
        // check and the manifest rely on it.
        if (bytes.Size() != source.Size) {
            slot.Error = source.Name + ": the file changed while it was being read";
            return;
        }
        if (bytes.Size() > kMaxPackageFileSize) {
            slot.Error = source.Name + ": larger than 1 GiB, the most the launcher unpacks";
            return;
        }
        slot.Size = uint32_t(bytes.Size());
        // The CRC and hash cover the original bytes, not the stored form.
        slot.Crc = Crc32c(bytes.Data(), bytes.Size(), 0);
        if (WithXx_)
            slot.Xx = XxHash32(bytes.Data(), bytes.Size());
        slot.Ok = EncodePackageEntry(source.Name, bytes, slot.Data, slot.Compressed, slot.Error, Encoding_);
    }

    AlignedVector<PackageSource>& Sources_;
    bool WithXx_;
    EntryEncoding Encoding_;
    size_t Window_;
    std::mutex Mutex_;
    std::condition_variable WorkCv_;
    std::condition_variable DoneCv_;
    AlignedVector<EncodedSlot> Slots_;
    size_t Next_ = 0;
    size_t Written_ = 0;
    bool Abort_ = false;
};

bool CheckSources(AlignedVector<PackageSource>& sources, xNarrowString& error)
{
    // Sorting fixes the package order; the caller's vector is reordered as well.
    std::sort(sources.begin(), sources.end(),
              [](const PackageSource& a, const PackageSource& b) { return PackageNameOrder(a.Name, b.Name); });
    for (size_t i = 0; i < sources.Size(); ++i) {
        const PackageSource& source = sources[i];
        if (!IsValidPackageName(source.Name, error))
            return false;
        if (source.Size > kMaxPackageFileSize) {
            error = source.Name + xNarrowString::Printf(": %llu bytes, larger than 1 GiB (the most the launcher unpacks)",
                                                        static_cast<unsigned long long>(source.Size));
            return false;
        }
        if (!source.Read) {
            error = source.Name + ": no reader";
            return false;
        }
    }
    // Names that differ only in letter case would land on one file on Windows.
    std::map<xString, const PackageSource*> byFoldedName;
    for (const PackageSource& source : sources) {
        // The first name in sorted order holds the folded key, so a clash names that file and the
        // later one.
        auto placed = byFoldedName.emplace(FoldedEntryName(Utf8ToUtf16(source.Name)), &source);
        if (!placed.second) {
            error = xNarrowString("two files would install to the same path: ") + placed.first->second->Name + " and " +
                    source.Name;
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsValidPackageName(const xNarrowString& name, xNarrowString& error)
{
    const char* reason = CheckPublishedEntryName(name);
    // A null reason means the name is acceptable.
    if (!reason)
        return true;
    error = (name.IsEmpty() ? xNarrowString("(empty name)") : name) +
            ": the launcher would refuse to install this name (" + reason + ")";
    return false;
}

uint32_t PackageDictionarySize(uint64_t fileSize)
{
    uint32_t dictionary = 1u << 12;
    // The smallest power of two at least the file size, starting at 4096 and capped at
    // kMaxPackageDictionary: 0 gives 4096 and 5000 gives 8192.
    while (dictionary < fileSize && dictionary < kMaxPackageDictionary)
        dictionary <<= 1;
    return dictionary;
}

bool IsPortableExecutable(const xNarrowString& name, const uint8_t* data, size_t size)
{
    // A matching extension is enough on its own; other files need an MZ header whose offset at
    // 0x3C points to "PE\0\0" inside the data.
    if (HasExecutableExtension(name))
        return true;
    if (size < 0x40 || data[0] != 'M' || data[1] != 'Z')
        return false;
    // Held in 64 bits so that adding 4 to an offset near 2^32 cannot wrap.
    uint64_t peOffset = ReadLe32(data + 0x3C);
    return peOffset + 4 <= size && std::memcmp(data + peOffset, "PE\0\0", 4) == 0;
}

bool EncodePackageEntry(const xNarrowString& name, const ByteVector& bytes, ByteVector& data, bool& compressed,
                        xNarrowString& error, const EntryEncoding& encoding)
{
    compressed = false;
    data.Clear();
    ByteVector packed;
    // Empty files and StoreOnly skip packing and are stored as they are.
    if (!bytes.IsEmpty() && !encoding.StoreOnly) {
        bool filter = IsPortableExecutable(name, bytes.Data(), bytes.Size());
        // The encoder fails when its stream would outgrow the room it reserves (a little above the
        // file's size); such a file is stored, as it would be anyway.
        bool packedOk = Lzma86Pack(bytes.Data(), bytes.Size(), filter, PackageDictionarySize(bytes.Size()), packed,
                                   encoding.Level);
        // The packed form is used only when it is strictly smaller; an equal size is stored raw.
        if (packedOk && packed.Size() < bytes.Size()) {
            // A package is published once and installed everywhere: prove the stream unpacks.
            ByteVector check;
            if (!Lzma86Unpack(packed.Data(), packed.Size(), check) || check.Size() != bytes.Size() ||
                std::memcmp(check.Data(), bytes.Data(), bytes.Size()) != 0) {
                error = name + ": the compressed stream does not unpack to the file";
                return false;
            }
            data = std::move(packed);
            compressed = true;
            return true;
        }
    }
    // The raw bytes are copied, and compressed stays false.
    data = bytes;
    return true;
}

bool BuildPackage(AlignedVector<PackageSource>& sources, const PackageOptions& options, PackageSink& sink,
                  PackageManifest& manifest, xNarrowString& error)
{
    // Reset first so that a failed call leaves an empty manifest.
    manifest = PackageManifest();
    manifest.Header.HasHash = options.WithXxHash;
    if (!CheckSources(sources, error))
        return false;

    uint64_t totalBytes = 0;
    for (const PackageSource& source : sources)
        totalBytes += source.Size;

    // Jobs 0 means one thread per hardware thread; it is then capped by the number of sources, so
    // 16 cores and 3 files give 3 threads, and no files give 1.
    uint32_t jobs = options.Jobs ? options.Jobs : std::max(1u, std::thread::hardware_concurrency());
    jobs = uint32_t(std::min<size_t>(jobs, std::max<size_t>(1, sources.Size())));
    // The window is twice the thread count, so each thread can have about two files encoded ahead.
    EncodingQueue queue(sources, options.WithXxHash, options.Encoding, size_t(jobs) * 2);
    // The workers are joined on every way out, an exception from the sink or the progress
    // callback included; stopping the queue lets those waiting for work leave.
    WorkerGroup workers([&queue] { queue.Stop(); });
    // Start returns how many threads began; fewer than asked still works, none is fatal.
    if (workers.Start(jobs, [&queue] { queue.WorkerLoop(); }) == 0) {
        error = "no encoding thread could be started";
        return false;
    }

    uint64_t offset = 0;
    uint64_t doneBytes = 0;
    uint32_t crc = 0;
    XxHash32Stream xx;
    bool ok = true;
    for (size_t i = 0; i < sources.Size() && ok; ++i) {
        // Blocks until file i is encoded, which keeps the package in sorted order however the
        // workers finish.
        EncodedSlot slot = queue.Take(i);
        if (!slot.Ok) {
            error = slot.Error;
            ok = false;
            break;
        }
        // Checked before the write, so nothing past the limit reaches the sink.
        if (offset + slot.Data.Size() > options.MaxPackageSize) {
            error = xNarrowString::Printf("the package would exceed %llu bytes (at %s), more than its 32-bit offsets hold",
                                          static_cast<unsigned long long>(options.MaxPackageSize),
                                          sources[i].Name.CStr());
            ok = false;
            break;
        }
        // A zero-byte entry has nothing to write.
        if (!slot.Data.IsEmpty() && !sink.Write(slot.Data.Data(), slot.Data.Size())) {
            error = "the package could not be written";
            ok = false;
            break;
        }
        // The package CRC and hash are chained over the stored bytes in write order.
        crc = Crc32c(slot.Data.Data(), slot.Data.Size(), crc);
        if (options.WithXxHash)
            xx.Update(slot.Data.Data(), slot.Data.Size());

        PackageEntry entry;
        entry.Name = Utf8ToUtf16(sources[i].Name);
        entry.FileSize = slot.Size;
        entry.FileCrc = slot.Crc;
        entry.HasHash = options.WithXxHash;
        entry.FileHash = slot.Xx;
        // The stored bytes start at the running offset, the sum of the stored sizes before this
        // entry.
        entry.Start = uint32_t(offset);
        entry.DataSize = uint32_t(slot.Data.Size());
        entry.Compressed = slot.Compressed ? 1 : 0;
        manifest.Entries.PushBack(std::move(entry));
        offset += slot.Data.Size();
        // Progress counts original sizes against totalBytes, which is the sum of the source sizes.
        doneBytes += slot.Size;
        if (options.Progress)
            options.Progress(doneBytes, totalBytes, uint32_t(i + 1), uint32_t(sources.Size()));
    }
    workers.Join();
    if (!ok) {
        manifest = PackageManifest();
        return false;
    }
    // TotalSize is the sum of all stored sizes, the same as the bytes given to the sink.
    manifest.Header.TotalSize = uint32_t(offset);
    manifest.Header.PackageCrc = crc;
    manifest.Header.PackageHash = options.WithXxHash ? xx.Finish() : 0;
    return true;
}

bool BuildPackageInMemory(const AlignedVector<MemoryFile>& files, const PackageOptions& options, ByteVector& package,
                          PackageManifest& manifest, xNarrowString& error)
{
    AlignedVector<PackageSource> sources;
    for (const MemoryFile& file : files) {
        PackageSource source;
        source.Name = file.Name;
        source.Size = file.Bytes.Size();
        const ByteVector* bytes = &file.Bytes;
        // The reader keeps a pointer to the caller's file and copies it on each read, so files
        // must outlive the build, which they do inside this call.
        source.Read = [bytes](ByteVector& out, xNarrowString&) {
            out = *bytes;
            return true;
        };
        sources.PushBack(std::move(source));
    }
    package.Clear();
    MemoryPackageSink sink(package);
    return BuildPackage(sources, options, sink, manifest, error);
}
