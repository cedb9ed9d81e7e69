#pragma once
// Test fixtures for the package engine: a private folder (with Traditional Chinese in its path),
// small file helpers over the file system layer, and a package + manifest builder that packs
// entries with the Lzma86 encoder the publisher uses.
#include "Engine/Common/FileSystem.h"
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace fixture {

inline xString X(const char* utf8) { return Utf8ToUtf16(xNarrowString(utf8)); }
inline std::string N(const xString& wide) { return std::string(Utf16ToUtf8(wide).Begin()); }

// A fresh folder under the system's temporary folder, removed by the destructor.
class TempFolder
{
public:
    explicit TempFolder(const char* tag)
    {
        static std::atomic<int> counter{0};
        std::u16string base = std::filesystem::temp_directory_path().generic_u16string();
        if (base.empty() || base.back() != u'/')
            base.push_back(u'/');
        char name[96];
        // Processes run in parallel: the name must differ between them, not only within one.
        static const unsigned processTag = std::random_device{}();
        std::snprintf(name, sizeof name, "korvane-%s-%08x-%d-", tag, processTag, counter++);
        Path_ = xString(base.c_str()) + X(name) + X("測試資料夾/");
        std::filesystem::remove_all(std::filesystem::path(std::u16string(Path_.Begin(), Path_.End())));
        MakeDirectory(Path_, true);
    }
    ~TempFolder() { std::error_code e; std::filesystem::remove_all(std::filesystem::path(std::u16string(Path_.Begin(), Path_.End())), e); }
    const xString& Path() const { return Path_; }
    xString operator/(const char* relative) const { return Path_ + X(relative); }

private:
    xString Path_;
};

inline bool WriteBytes(const xString& path, const void* data, size_t size)
{
    MakeDirectory(GetPathDirectory(path), true);
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenWrite(path, false, ShareRead));
    if (!file)
        return false;
    bool ok = size == 0 || file->Write(data, int64_t(size));
    file->Close();
    return ok;
}
inline bool WriteText(const xString& path, const std::string& text) { return WriteBytes(path, text.data(), text.size()); }
inline bool WriteBytes(const xString& path, const ByteVector& bytes) { return WriteBytes(path, bytes.Data(), bytes.Size()); }

inline bool ReadBytes(const xString& path, std::string& out)
{
    out.clear();
    FileInfo info = GetFileSystem().GetFileInfo(path);
    if (!info.Exists || info.IsFolder)
        return false;
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenRead(path, true));
    if (!file)
        return false;
    out.resize(size_t(info.Size));
    bool ok = out.empty() || file->Read(&out[0], int64_t(out.size()));
    file->Close();
    return ok;
}
inline std::string ReadText(const xString& path)
{
    std::string text;
    ReadBytes(path, text);
    return text;
}
inline bool Exists(const xString& path) { return GetFileSystem().FileExists(path); }

// Deterministic bytes that compress somewhat, like game data.
inline std::string SampleBytes(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = (i % 7 == 0) ? char('A' + (x >> 24) % 26) : char((x >> 16) & 0x3F);
    }
    return out;
}

struct SourceFile
{
    std::string Name;  // UTF-8, "/" separated
    std::string Content;
    bool Compress = true;
    bool UseHash = false;  // "xx" instead of only "origCRC32C"
};

struct BuiltPackage
{
    std::string Package;       // the .pkg bytes
    std::string ManifestXml;   // the manifest text
    ByteVector Manifest;       // the .crc bytes (Lzma86 of the text)
};

inline std::string Attribute(const char* name, uint64_t value)
{
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

// One "file" element for hand-made manifests.
inline std::string FileElement(const std::string& name, uint64_t origSize, uint32_t crc, uint64_t start,
                               uint64_t dataSize, int compressed, const std::string& extra = std::string())
{
    return "  <file name=\"" + name + "\"" + Attribute("origSize", origSize) + Attribute("origCRC32C", crc) +
           Attribute("startPos", start) + Attribute("dataSize", dataSize) + Attribute("bCompressed", uint64_t(compressed)) +
           extra + "/>\n";
}

inline ByteVector Pack(const std::string& text)
{
    ByteVector out;
    Lzma86Pack(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, 1u << 16, out);
    return out;
}

// Lays the files end to end (compressed ones as Lzma86 streams) and writes the manifest;
// `extraEntries` are appended inside the root verbatim, and `packageHash` puts "xx" on the root.
inline BuiltPackage BuildPackage(const std::vector<SourceFile>& files, bool packageHash = false,
                                 const std::string& extraEntries = std::string())
{
    BuiltPackage built;
    std::string entries;
    for (const SourceFile& file : files) {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.Content.data());
        std::string data = file.Content;
        if (file.Compress) {
            ByteVector packed;
            Lzma86Pack(bytes, file.Content.size(), true, 1u << 16, packed);
            data.assign(reinterpret_cast<const char*>(packed.Data()), packed.Size());
        }
        std::string extra = file.UseHash ? Attribute("xx", XxHash32(bytes, file.Content.size())) : std::string();
        entries += FileElement(file.Name, file.Content.size(), Crc32c(bytes, file.Content.size(), 0), built.Package.size(),
                               data.size(), file.Compress ? 1 : 0, extra);
        built.Package += data;
    }
    const uint8_t* pkg = reinterpret_cast<const uint8_t*>(built.Package.data());
    built.ManifestXml = "<Package" + Attribute("totalSize", built.Package.size()) +
                        Attribute("crc32c", Crc32c(pkg, built.Package.size(), 0)) +
                        (packageHash ? Attribute("xx", XxHash32(pkg, built.Package.size())) : std::string()) + ">\n" +
                        entries + extraEntries + "</Package>\n";
    built.Manifest = Pack(built.ManifestXml);
    return built;
}

}  // namespace fixture
