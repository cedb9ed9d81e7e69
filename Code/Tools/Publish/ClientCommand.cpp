// korvane-publish client: the package and manifest of one client version.
#include "Tools/Common/ProgressText.h"
#include "Tools/Common/ToolFiles.h"
#include "Tools/Publish/IndexPublishing.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publish/SigningOptions.h"
#include "Tools/Publish/SourceFolder.h"
#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/ManifestWriter.h"
#include "Tools/Publishing/PackageBuilder.h"
#include "Tools/Publishing/VersionFiles.h"

#include <chrono>

namespace {

const char kHelp[] =
    "usage: korvane-publish client --source DIR --version V --out DIR [--xx] [--jobs N] [--store | --level N]\n"
    "                              [--sign-cert CERT --sign-key KEY]\n"
    "\n"
    "Packs every file below DIR into Startup<V>.pkg (each file stored or LZMA-compressed, whichever\n"
    "is smaller; executables with the x86 branch filter) and writes the manifest Startup<V>.crc.\n"
    "\n"
    "  --source DIR   the client folder as players should have it\n"
    "  --version V    client version (letters, digits, '.', '_', '-')\n"
    "  --out DIR      where the two files are written (created when missing)\n"
    "  --xx           also record xxHash32 checksums; the launcher then checks those\n"
    "  --jobs N       compression threads (default: one per processor)\n"
    "  --store        store every file without trying to compress it (quick test packages)\n"
    "  --level N      LZMA effort from 0 (fastest) to 9 (smallest, the default)\n"
    "  --sign-cert CERT, --sign-key KEY\n"
    "                 also write the version index Startup<V>.idx (SHA-256 of the manifest, the\n"
    "                 package and every file) and its detached signature Startup<V>.idx.sig, made\n"
    "                 with this certificate and private key (PEM files); the index also lists\n"
    "                 every file's content-defined chunks, published once each in the chunk\n"
    "                 file Startup<V>.chk, so launchers fetch only the chunks they lack\n";

// Table for Parse and HasRequired; source, version and out must be present and non-empty.
const OptionSpec kOptions[] = {
    RequiredValue("source"), RequiredValue("version"), RequiredValue("out"), Flag("xx"),
    OptionalValue("jobs"),   Flag("store"),            OptionalValue("level"),
    kSignCertOption,         kSignKeyOption,
};

// Folders below this size get no progress output besides the summary.
constexpr uint64_t kLargeFolder = 64ull << 20;

// Measures from construction; in RunClient the clock starts after listing, just before the build,
// so listing time is not in the reported duration.
class Stopwatch
{
public:
    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start_).count();
    }

private:
    std::chrono::steady_clock::time_point Start_ = std::chrono::steady_clock::now();
};

// The package streams into its published file (and, for the index, through SHA-256).
class PublishedPackageSink : public PackageSink
{
public:
    // With `hash` false, bytes are only forwarded, and nothing is counted or hashed.
    PublishedPackageSink(PublishedFile& file, bool hash) : File_(file), Hash_(hash) {}
    bool Write(const uint8_t* data, size_t length) override
    {
        if (Hash_) {
            Digest_.Update(data, length);
            Size_ += length;
        }
        return File_.Write(data, length);
    }
    // Call once, after the package is complete; RunClient calls it only when signing, for the
    // index's package entry.
    IndexedBytes Finish()
    {
        IndexedBytes bytes;
        bytes.Size = Size_;
        bytes.Sha256 = Digest_.Finish();
        return bytes;
    }

private:
    PublishedFile& File_;
    bool Hash_;
    Sha256Stream Digest_;
    uint64_t Size_ = 0;
};

// Validates every option before touching the disk, lists the source, then streams the package,
// writes the manifest and, with signing, the chunk file and index. Each output stays uncommitted
// until the commits at the end, so an early return removes what was started.
int RunClient(const ToolOptions& args)
{
    xNarrowString version = args.Get("version"), error;
    // The version becomes part of every output name, "Startup<V>.pkg" for instance.
    if (!IsUsableClientVersion(version, error))
        return ReportError(ExitUsage, error);
    PackageOptions options;
    options.WithXxHash = args.Has("xx");
    uint64_t number = 0;
    if (args.Has("jobs")) {
        // "--jobs 0" or "--jobs 300" fails here; "--jobs 8" asks for eight threads.
        if (!ParseNumber(args.Get("jobs"), 1, 256, number))
            return ReportError(ExitUsage, "--jobs needs a number from 1 to 256");
        options.Jobs = uint32_t(number);
    }
    // Rejected outright rather than letting one of the two win.
    if (args.Has("store") && args.Has("level"))
        return ReportError(ExitUsage, "--store and --level exclude each other");
    options.Encoding.StoreOnly = args.Has("store");
    if (args.Has("level")) {
        if (!ParseNumber(args.Get("level"), 0, kLzma86MaxLevel, number))
            return ReportError(ExitUsage, "--level needs a number from 0 to 9");
        options.Encoding.Level = int(number);
    }

    SigningIdentity identity;
    // Only Signed turns on the chunk file and the index; Refused stops with a usage error.
    const SigningChoice signing = ReadSigningOptions(args, identity, error);
    if (signing == SigningChoice::Refused)
        return ReportError(ExitUsage, error);
    const bool signIndex = signing == SigningChoice::Signed;

    const xString source = Utf8ToUtf16(args.Get("source"));
    const xString outFolder = Utf8ToUtf16(args.Get("out"));
    const xString out = ToDirectoryPath(outFolder);
    AlignedVector<SourceFile> listed;
    if (!ListSourceFolder(source, listed, error))
        return ReportError(ExitFailure, error);
    if (listed.IsEmpty())
        return ReportError(ExitFailure, args.Get("source") + " holds no files");
    // Checked only after listing succeeds, so a missing source is reported first; source
    // "C:/client" with out "C:/client/pub" fails here.
    if (IsSameOrInside(out, source))
        return ReportError(ExitUsage, "--out must not lie inside --source (the package would pack itself)");
    if (!CreateFolder(outFolder, error))
        return ReportError(ExitFailure, error);

    xNarrowString base = xNarrowString("Startup") + version;
    PublishedFile chunkFile;
    // Opened only when signing, and before the build, because the readers stream chunks into it
    // while the package is built.
    if (signIndex && !chunkFile.Open(out + Utf8ToUtf16(base + kChunkFileSuffix), error))
        return ReportError(ExitFailure, error);
    std::vector<xNarrowString> names;
    for (const SourceFile& file : listed)
        names.push_back(file.Name);
    // The writer gets every listed name up front, in listing order; each reader below calls Pass
    // with its own name.
    ChunkFileWriter chunks([&chunkFile](const uint8_t* data, size_t size) { return chunkFile.Write(data, size); },
                           options.Encoding, names);
    AlignedVector<PackageSource> sources;
    EntryDigests digests(&chunks);
    uint64_t totalBytes = 0;
    for (const SourceFile& file : listed) {
        PackageSource packageSource;
        packageSource.Name = file.Name;
        packageSource.Size = file.Size;
        xString path = file.Path;
        xNarrowString name = file.Name;
        // path and name are copied because the reader runs later, inside BuildPackage and possibly
        // on several threads; digests and chunks are captured by reference and outlive the build.
        packageSource.Read = [path, name, signIndex, &digests, &chunks](ByteVector& bytes, xNarrowString& readError) {
            // A file that fails before its chunks are added must not hold up the files after it.
            struct PassOnExit
            {
                ChunkFileWriter& Chunks;
                const xNarrowString& Name;
                // Runs on every return of the reader, success or failure, so each read passes its
                // name exactly once.
                ~PassOnExit() { Chunks.Pass(Name); }
            } passOnExit{chunks, name};
            if (!ReadWholeFile(path, kMaxPackageFileSize, bytes, readError))
                return false;
            // Without signing nothing is hashed or chunked; the bytes only go to the package
            // builder.
            return !signIndex || digests.Add(name, bytes.Data(), bytes.Size(), readError);
        };
        // Summed from the listed sizes, for the progress threshold and the report's source size.
        totalBytes += file.Size;
        sources.PushBack(std::move(packageSource));
    }

    Stopwatch clock;
    // kLargeFolder is 64 << 20 = 67,108,864 bytes.
    const bool large = totalBytes >= kLargeFolder;
    // Progress goes to standard error so standard output holds only the report.
    ProgressDisplay progress(ToolStream::Error, IsTerminal(ToolStream::Error));
    options.Progress = [&](uint64_t done, uint64_t total, uint32_t doneFiles, uint32_t totalFiles) {
        if (large)
            progress.Update({"", done, total, clock.Elapsed(), xNarrowString::Printf("%u/%u files", doneFiles, totalFiles)});
    };

    PublishedFile package;
    if (!package.Open(out + Utf8ToUtf16(base + ".pkg"), error))
        return ReportError(ExitFailure, error);
    PackageManifest summary;
    PublishedPackageSink sink(package, signIndex);
    bool built = BuildPackage(sources, options, sink, summary, error);
    // Finished whether or not the build succeeded, before any report is printed.
    progress.Finish();
    if (!built)
        return ReportError(ExitFailure, error);

    ByteVector manifest;
    // The manifest is built in memory from the summary, so it is complete before its file is
    // opened.
    if (!PackManifest(summary, manifest, error))
        return ReportError(ExitFailure, error);
    PublishedFile manifestFile;
    if (!manifestFile.Open(out + Utf8ToUtf16(base + ".crc"), error))
        return ReportError(ExitFailure, error);
    if (!manifestFile.Write(manifest.Data(), manifest.Size()))
        return ReportError(ExitFailure, xNarrowString("cannot write ") + Utf16ToUtf8(manifestFile.Destination()));
    VersionIndex index;
    // Read whether or not signing; it is only used for the index and the report when signing.
    const IndexedBytes chunkFileBytes = chunks.Written();
    // sink.Finish gives the package's size and SHA-256, collected while the package streamed.
    if (signIndex && !BuildVersionIndex(version, manifest, sink.Finish(), summary, digests, index, error, &chunkFileBytes))
        return ReportError(ExitFailure, error);
    // The package and the chunk file first: a manifest or an index must never name bytes that
    // are not yet published; the index that vouches for them comes before the manifest too.
    if (!package.Commit(error) || (signIndex && !chunkFile.Commit(error)) ||
        (signIndex && !PublishVersionIndex(out, base, index, identity, error)) || !manifestFile.Commit(error))
        return ReportError(ExitFailure, error);

    // Counts entries the builder chose to compress rather than store.
    uint32_t compressedCount = 0;
    for (const PackageEntry& entry : summary.Entries)
        compressedCount += entry.Compressed ? 1 : 0;
    const ManifestHeader& header = summary.Header;
    xNarrowString report = xNarrowString::Printf(
        "%s.pkg: %u files (%u compressed), %s -> %u bytes, crc32c=%u", base.CStr(), unsigned(summary.Entries.Size()),
        compressedCount, FormatByteSize(totalBytes).CStr(), header.TotalSize, header.PackageCrc);
    // The xxHash32 appears only when the header records one.
    if (header.HasHash)
        report.AppendFormat(", xx=%u", header.PackageHash);
    report.AppendFormat("\n%s.crc: %u bytes\n", base.CStr(), unsigned(manifest.Size()));
    if (signIndex) {
        report.AppendFormat("%s.idx: signed, %u files\n", base.CStr(), unsigned(index.Entries.Size()));
        report.AppendFormat("%s%s: %s in chunks\n", base.CStr(), kChunkFileSuffix,
                            FormatByteSize(chunkFileBytes.Size).CStr());
    }
    report.AppendFormat("done in %.1f s\n", clock.Elapsed());
    WriteToolText(ToolStream::Out, report);
    // 0x7FFFFFFF is 2,147,483,647, the largest signed 32-bit value; the package is still
    // published, and only a warning follows.
    if (header.TotalSize > 0x7FFFFFFFu)
        WriteToolText(ToolStream::Error,
                      "korvane-publish: warning: the package is larger than 2 GiB; the launcher sums entry sizes as "
                      "signed 32-bit numbers, so its choice between a full and a partial download fails\n");
    return ExitOk;
}

}  // namespace

// Registers the command under "client" with its help, option table and runner.
const PublishCommand ClientCommand = {"client", kHelp, kOptions, std::size(kOptions), RunClient};
