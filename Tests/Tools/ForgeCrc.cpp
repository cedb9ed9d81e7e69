// korvane-forge-crc: what an attacker on the network path does to a published file, for the demo
// and the tests that show the launcher refusing it.
//
//   korvane-forge-crc TARGET            TARGET's bytes become others with the same CRC-32C
//   korvane-forge-crc TARGET ORIGINAL   the first copy of ORIGINAL's bytes inside TARGET (a file
//                                       stored in a package) becomes others with the same CRC-32C
//
// Exit 0 when forged, 2 when ORIGINAL's bytes are not inside TARGET, 1 on any other failure.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Support/CrcForgery.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool ReadAll(const char* path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return bool(in) || in.eof();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: korvane-forge-crc TARGET [ORIGINAL]\n");
        return 1;
    }
    std::string target, original;
    if (!ReadAll(argv[1], target) || (argc == 3 && !ReadAll(argv[2], original))) {
        std::fprintf(stderr, "korvane-forge-crc: cannot read the files\n");
        return 1;
    }
    if (argc == 2)
        original = target;
    const size_t start = target.find(original);
    if (original.empty() || start == std::string::npos)
        return 2;
    constexpr char kMark[] = "forged";
    if (original.size() < sizeof kMark + 4) {
        std::fprintf(stderr, "korvane-forge-crc: %zu bytes are too few to forge\n", original.size());
        return 1;
    }
    const uint32_t crc = Crc32c(original.data(), original.size(), 0);
    std::string forged = kMark + original.substr(sizeof kMark - 1);
    fixture::ForgeCrc32c(forged, crc);
    if (forged == original) {
        std::fprintf(stderr, "korvane-forge-crc: the bytes are already forged\n");
        return 1;
    }
    target.replace(start, forged.size(), forged);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(target.data(), std::streamsize(target.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "korvane-forge-crc: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("forged %zu bytes at offset %zu of %s, CRC-32C 0x%08X kept\n", forged.size(), start, argv[1],
                unsigned(crc));
    return 0;
}
