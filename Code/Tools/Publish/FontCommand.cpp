// korvane-publish font: the compressed font the launcher downloads and checks.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/PackageBuilder.h"
#include "Tools/Publish/OutputFile.h"
#include "Tools/Publish/PublishCommands.h"

#include <cstdio>
#include <cstring>

namespace {

const char kHelp[] =
    "usage: korvane-publish font FONT.ttf OUT-FOLDER\n"
    "       korvane-publish font --source FONT.ttf --out FILE.fnt\n"
    "\n"
    "Compresses a font file (LZMA, no filter) into the .fnt file the launcher downloads (the first\n"
    "form writes OUT-FOLDER/simhei.fnt), and prints the CRC-32C of the font itself as the deployment\n"
    "setting line \"FontCrc32c = 0x...\": the launcher's expected font checksum must equal it.\n"
    "\n"
    "  --source FILE   the font (for example simhei.ttf)\n"
    "  --out FILE.fnt  the file to publish (for example simhei.fnt)\n";

// The first form: two words that are not options.
bool IsPositionalForm(const xNarrowStringList& arguments)
{
    if (arguments.Size() != 2)
        return false;
    for (const xNarrowString& argument : arguments)
        if (argument.IsEmpty() || argument.CStr()[0] == '-')
            return false;
    return true;
}

const OptionSpec kOptions[] = {
    {"source", true, false},
    {"out", true, false},
};

}  // namespace

int RunFontCommand(const xNarrowStringList& arguments)
{
    xNarrowString sourceText, outText, error;
    if (IsPositionalForm(arguments)) {
        sourceText = arguments[0];
        outText = arguments[1];
        if (!outText.EndsWith("/") && !outText.EndsWith("\\"))
            outText += "/";
        outText += "simhei.fnt";
    } else {
        CommandArgs args;
        int exitCode = ExitOk;
        if (ParseOrExit(args, arguments, kOptions, sizeof(kOptions) / sizeof(kOptions[0]), kHelp, exitCode))
            return exitCode;
        if (!args.Require("source", sourceText, error) || !args.Require("out", outText, error))
            return ReportError(ExitUsage, error);
    }

    ByteVector font;
    if (!ReadSourceFile(PathFromUtf8(sourceText), kLzma86MaxUnpackSize, font, error))
        return ReportError(ExitFailure, error + " (the launcher unpacks at most 1 GiB)");
    if (font.IsEmpty())
        return ReportError(ExitFailure, sourceText + " is empty");

    ByteVector packed;
    if (!Lzma86Pack(font.Data(), font.Size(), false, PackageDictionarySize(font.Size()), packed))
        return ReportError(ExitFailure, "the LZMA encoder failed");
    ByteVector check;
    if (!Lzma86Unpack(packed.Data(), packed.Size(), check) || check.Size() != font.Size() ||
        std::memcmp(check.Data(), font.Data(), font.Size()) != 0)
        return ReportError(ExitFailure, "the compressed font does not unpack to the font");
    if (!WriteFileAtomically(PathFromUtf8(outText), packed.Data(), packed.Size(), error))
        return ReportError(ExitFailure, error);

    uint32_t crc = Crc32c(font.Data(), font.Size(), 0);
    std::printf("%s: %u bytes from %u\n", outText.CStr(), unsigned(packed.Size()), unsigned(font.Size()));
    std::printf("font CRC-32C: 0x%08X (%u)\n", crc, crc);
    std::printf("deployment setting (Deploy/<name>.ini), the launcher's expected font checksum:\n");
    std::printf("FontCrc32c = 0x%08X\n", crc);
    return ExitOk;
}
