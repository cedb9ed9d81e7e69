/*
 * Makes repeatable test inputs from a size and a seed, and builds a package: each source file's
 * stored bytes, plain or packed, are joined into one blob. An XML manifest records each entry's
 * sizes, offset and checksums plus the blob's own, and is then packed itself. WriteClientFolder
 * writes the files' plain contents to a folder.
 */
#include "Support/PackageFixture.h"

#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Tools/Publishing/Lzma86Encoder.h"

#include <random>

namespace fixture {

std::string SampleBytes(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        // Every seventh byte, starting at index 0, is an upper-case letter taken from the state's
        // top bits; every other byte falls in 0 to 63.
        out[i] = (i % 7 == 0) ? char('A' + (x >> 24) % 26) : char((x >> 16) & 0x3F);
    }
    return out;
}

std::string RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

std::string RepetitiveText(size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "the quick brown fox jumps over the lazy dog; ";
    text.resize(size);
    return text;
}

std::string PortableExecutable(size_t size, uint32_t seed)
{
    std::string image(size, '\0');
    // The "PE" signature written at 0x80 needs 0x84 bytes, and the byte at 0x3C holds that 0x80
    // offset; a smaller size gets all zeros.
    if (size < 0x84)
        return image;
    image[0] = 'M';
    image[1] = 'Z';
    image[0x3C] = char(0x80);
    image.replace(0x80, 4, std::string("PE\0\0", 4));
    std::mt19937 random(seed);
    const uint32_t targets[] = {0x1000, 0x2340, 0x8000, 0x10200};
    // Each whole 16-byte block from 0x200 on gets the same pattern; a size under 0x210 gets none.
    for (size_t at = 0x200; at + 16 <= size; at += 16) {
        image[at] = char(0x55);  // push ebp
        image[at + 1] = char(0x8B);
        image[at + 2] = char(0xEC);
        image[at + 3] = char(0xE8);  // call rel32
        // The call's operand is relative to the next instruction, at at+8; for at 0x200 and target
        // 0x1000 it is 0xDF8, stored little-endian below.
        uint32_t relative = targets[random() % 4] - uint32_t(at + 8);
        for (int i = 0; i < 4; ++i)
            image[at + 4 + i] = char(relative >> (8 * i));
        image.replace(at + 8, 8, "\x83\xC4\x04\x5D\xC3\x90\x90\x90", 8);
    }
    return image;
}

std::string Attribute(const char* name, uint64_t value)
{
    // Attribute("startPos", 12) gives ` startPos="12"`, leading space included, so attributes can
    // be joined directly.
    return std::string(" ") + name + "=\"" + std::to_string(value) + "\"";
}

std::string FileElement(const std::string& name, uint64_t origSize, uint32_t crc, uint64_t start, uint64_t dataSize,
                        int compressed, const std::string& extra)
{
    return "  <file name=\"" + name + "\"" + Attribute("origSize", origSize) + Attribute("origCRC32C", crc) +
           Attribute("startPos", start) + Attribute("dataSize", dataSize) +
           Attribute("bCompressed", uint64_t(compressed)) + extra + "/>\n";
}

ByteVector Pack(const std::string& text)
{
    ByteVector out;
    Lzma86Pack(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, 1u << 16, out);
    return out;
}

BuiltPackage BuildPackage(const std::vector<SourceFile>& files, bool packageHash, const std::string& extraEntries)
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
        // origSize and origCRC32C describe the unpacked content; startPos is the blob's length
        // before this file is added and dataSize is the stored length, so entries lie end to end.
        entries += FileElement(file.Name, file.Content.size(), Crc32c(bytes, file.Content.size(), 0), built.Package.size(),
                               data.size(), file.Compress ? 1 : 0, extra);
        built.Package += data;
    }
    const uint8_t* pkg = reinterpret_cast<const uint8_t*>(built.Package.data());
    // The package CRC-32C and optional hash cover the joined stored data; extraEntries go in
    // unchanged after the generated elements.
    built.ManifestXml = "<Package" + Attribute("totalSize", built.Package.size()) +
                        Attribute("crc32c", Crc32c(pkg, built.Package.size(), 0)) +
                        (packageHash ? Attribute("xx", XxHash32(pkg, built.Package.size())) : std::string()) + ">\n" +
                        entries + extraEntries + "</Package>\n";
    built.Manifest = Pack(built.ManifestXml);
    return built;
}

bool WriteClientFolder(const xString& folder, const std::vector<SourceFile>& files)
{
    // Stops at the first failed write and returns false, leaving earlier files written; an empty
    // list gives true.
    for (const SourceFile& file : files)
        if (!WriteText(folder + X(file.Name), file.Content))
            return false;
    return true;
}

}  // namespace fixture
