#pragma once
// The package engine's fixtures: sample game-client contents made from a seed, and a package +
// manifest builder that packs entries with the Lzma86 encoder the publisher uses (for manifests
// written by hand, with entries no publisher would write).
#include "Engine/Common/AlignedVector.h"
#include "Support/TestFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fixture {

// Bytes that compress somewhat, like game data.
std::string SampleBytes(size_t size, uint32_t seed);
// Bytes that do not compress.
std::string RandomBytes(size_t size, uint32_t seed);
// Lines of text that compress well.
std::string RepetitiveText(size_t size);
// A PE image as far as the publisher looks: "MZ", the offset of "PE\0\0" at 0x3C, then code full
// of near calls (E8 rel32) to a few targets, which the x86 filter makes repetitive.
std::string PortableExecutable(size_t size, uint32_t seed);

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

// ` name="value"` with a decimal value.
std::string Attribute(const char* name, uint64_t value);
// One "file" element for hand-made manifests.
std::string FileElement(const std::string& name, uint64_t origSize, uint32_t crc, uint64_t start, uint64_t dataSize,
                        int compressed, const std::string& extra = std::string());
// The text as an Lzma86 stream without the x86 filter (as manifests are stored).
ByteVector Pack(const std::string& text);

// Lays the files end to end (compressed ones as Lzma86 streams) and writes the manifest;
// `extraEntries` are appended inside the root verbatim, and `packageHash` puts "xx" on the root.
BuiltPackage BuildPackage(const std::vector<SourceFile>& files, bool packageHash = false,
                          const std::string& extraEntries = std::string());
// Writes every file below `folder`; false when one cannot be written.
bool WriteClientFolder(const xString& folder, const std::vector<SourceFile>& files);

}  // namespace fixture
