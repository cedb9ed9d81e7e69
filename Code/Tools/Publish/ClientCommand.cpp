// korvane-publish client: the package and manifest of one client version.
#include "Tools/Publish/OutputFile.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publish/PublishPlatform.h"
#include "Tools/Publish/SourceFolder.h"
#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/ManifestWriter.h"
#include "Tools/Publishing/PackageBuilder.h"
#include "Tools/Publishing/ProgressText.h"
#include "Tools/Publishing/VersionFiles.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {

const char kHelp[] =
    "usage: korvane-publish client --source DIR --version V --out DIR [--xx] [--jobs N] [--store | --level N]\n"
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
    "  --level N      LZMA effort from 0 (fastest) to 9 (smallest, the default)\n";

const OptionSpec kOptions[] = {
    {"source", true, false}, {"version", true, false}, {"out", true, false},
    {"xx", false, false},    {"jobs", true, false},   {"store", false, false},
    {"level", true, false},
};

// Folders below this size get no progress output besides the summary.
constexpr uint64_t kLargeFolder = 64ull << 20;

class ProgressReporter
{
public:
    explicit ProgressReporter(uint64_t totalBytes)
        : Large_(totalBytes >= kLargeFolder), Bar_(Large_ && IsTerminal(stderr)),
          Start_(std::chrono::steady_clock::now())
    {
    }

    void Update(uint64_t done, uint64_t total, uint32_t doneFiles, uint32_t totalFiles)
    {
        if (!Large_)
            return;
        double elapsed = Elapsed();
        if (Bar_) {
            if (done != total && elapsed - LastDraw_ < 0.1)
                return;
            LastDraw_ = elapsed;
            std::fprintf(stderr, "\r%s  %u/%u files ", FormatProgressBar(done, total, elapsed).CStr(), doneFiles,
                         totalFiles);
            if (done == total)
                std::fputc('\n', stderr);
            std::fflush(stderr);
            return;
        }
        unsigned tenth = total ? unsigned(done * 10 / total) : 10;
        if (tenth > LastTenth_) {
            LastTenth_ = tenth;
            std::fprintf(stderr, "%3u%%  %u/%u files  %s of %s\n", tenth * 10, doneFiles, totalFiles,
                         FormatByteSize(done).CStr(), FormatByteSize(total).CStr());
        }
    }

    double Elapsed() const
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start_).count();
    }

private:
    bool Large_;
    bool Bar_;
    std::chrono::steady_clock::time_point Start_;
    double LastDraw_ = -1.0;
    unsigned LastTenth_ = 0;
};

}  // namespace

int RunClientCommand(const xNarrowStringList& arguments)
{
    CommandArgs args;
    int exitCode = ExitOk;
    if (ParseOrExit(args, arguments, kOptions, sizeof(kOptions) / sizeof(kOptions[0]), kHelp, exitCode))
        return exitCode;
    xNarrowString sourceText, version, outText, error;
    if (!args.Require("source", sourceText, error) || !args.Require("version", version, error) ||
        !args.Require("out", outText, error))
        return ReportError(ExitUsage, error);
    if (!IsUsableClientVersion(version, error))
        return ReportError(ExitUsage, error);
    PackageOptions options;
    options.WithXxHash = args.Has("xx");
    unsigned long number = 0;
    if (args.Has("jobs")) {
        if (!ParseNumber(args.Get("jobs"), 1, 256, number))
            return ReportError(ExitUsage, "--jobs needs a number from 1 to 256");
        options.Jobs = uint32_t(number);
    }
    if (args.Has("store") && args.Has("level"))
        return ReportError(ExitUsage, "--store and --level exclude each other");
    options.Encoding.StoreOnly = args.Has("store");
    if (args.Has("level")) {
        if (!ParseNumber(args.Get("level"), 0, kLzma86MaxLevel, number))
            return ReportError(ExitUsage, "--level needs a number from 0 to 9");
        options.Encoding.Level = int(number);
    }

    std::filesystem::path source = PathFromUtf8(sourceText);
    std::filesystem::path out = PathFromUtf8(outText);
    AlignedVector<SourceFile> listed;
    if (!ListSourceFolder(source, listed, error))
        return ReportError(ExitFailure, error);
    if (listed.IsEmpty())
        return ReportError(ExitFailure, sourceText + " holds no files");
    if (IsSameOrInside(out, source))
        return ReportError(ExitUsage, "--out must not lie inside --source (the package would pack itself)");
    std::error_code code;
    std::filesystem::create_directories(out, code);
    if (!std::filesystem::is_directory(out, code))
        return ReportError(ExitFailure, xNarrowString("cannot create the folder ") + outText);

    AlignedVector<PackageSource> sources;
    uint64_t totalBytes = 0;
    for (const SourceFile& file : listed) {
        PackageSource packageSource;
        packageSource.Name = file.Name;
        packageSource.Size = file.Size;
        std::filesystem::path path = file.Path;
        packageSource.Read = [path](ByteVector& bytes, xNarrowString& readError) {
            return ReadSourceFile(path, kMaxPackageFileSize, bytes, readError);
        };
        totalBytes += file.Size;
        sources.PushBack(std::move(packageSource));
    }

    ProgressReporter progress(totalBytes);
    options.Progress = [&progress](uint64_t done, uint64_t total, uint32_t doneFiles, uint32_t totalFiles) {
        progress.Update(done, total, doneFiles, totalFiles);
    };

    xNarrowString base = xNarrowString("Startup") + version;
    std::filesystem::path packagePath = out / PathFromUtf8(base + ".pkg");
    std::filesystem::path manifestPath = out / PathFromUtf8(base + ".crc");
    OutputFile package;
    if (!package.Open(packagePath, error))
        return ReportError(ExitFailure, error);
    PackageManifest summary;
    if (!BuildPackage(sources, options, package, summary, error))
        return ReportError(ExitFailure, error);

    ByteVector manifest;
    if (!PackManifest(summary, manifest, error))
        return ReportError(ExitFailure, error);
    OutputFile manifestFile;
    if (!manifestFile.Open(manifestPath, error))
        return ReportError(ExitFailure, error);
    if (!manifestFile.Write(manifest.Data(), manifest.Size()))
        return ReportError(ExitFailure, xNarrowString("cannot write ") + PathToUtf8(manifestPath));
    // The package first: a manifest must never name bytes that are not yet published.
    if (!package.Commit(error) || !manifestFile.Commit(error))
        return ReportError(ExitFailure, error);

    uint32_t compressedCount = 0;
    for (const PackageEntry& entry : summary.Entries)
        compressedCount += entry.Compressed ? 1 : 0;
    const ManifestHeader& header = summary.Header;
    std::printf("%s.pkg: %u files (%u compressed), %s -> %u bytes, crc32c=%u", base.CStr(),
                unsigned(summary.Entries.Size()), compressedCount, FormatByteSize(totalBytes).CStr(), header.TotalSize,
                header.PackageCrc);
    if (header.HasHash)
        std::printf(", xx=%u", header.PackageHash);
    std::printf("\n%s.crc: %u bytes\ndone in %.1f s\n", base.CStr(), unsigned(manifest.Size()), progress.Elapsed());
    if (header.TotalSize > 0x7FFFFFFFu)
        std::fprintf(stderr, "korvane-publish: warning: the package is larger than 2 GiB; the launcher sums entry sizes "
                             "as signed 32-bit numbers, so its choice between a full and a partial download fails\n");
    return ExitOk;
}
