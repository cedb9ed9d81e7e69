// korvane-publish font: the compressed font the launcher downloads and checks.
#include "Launcher/LauncherShared/Module/Package/Checksum.h"
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Common/ToolConsole.h"
#include "Tools/Common/ToolFiles.h"
#include "Tools/Publish/PublishCommands.h"
#include "Launcher/LauncherShared/Module/Package/FileSeal.h"
#include "Tools/Publish/SigningOptions.h"
#include "Tools/Publishing/Lzma86Encoder.h"
#include "Tools/Publishing/PackageBuilder.h"

#include <cstring>
#include <ctime>

namespace {

// Also the name the seal files carry: simhei.ttf.seal and its .sig.
const char kInstalledFontName[] = "simhei.ttf";

const char kHelp[] =
    "usage: korvane-publish font FONT.ttf OUT-FOLDER\n"
    "       korvane-publish font --source FONT.ttf --out FILE.fnt [--sign-cert CERT --sign-key KEY]\n"
    "\n"
    "Compresses a font file (LZMA, no filter) into the .fnt file the launcher downloads (the first\n"
    "form writes OUT-FOLDER/simhei.fnt), and prints the CRC-32C of the font itself as the deployment\n"
    "setting line \"FontCrc32c = 0x...\": the launcher's expected font checksum must equal it.\n"
    "\n"
    "  --source FILE   the font (for example simhei.ttf)\n"
    "  --out FILE.fnt  the file to publish (for example simhei.fnt)\n"
    "  --sign-cert CERT, --sign-key KEY\n"
    "                  also seal the font as the launcher installs it: simhei.ttf.seal (its size and\n"
    "                  SHA-256) and its signature simhei.ttf.seal.sig beside FILE.fnt, with this\n"
    "                  certificate and private key (PEM files)\n";

// Both source and out are required; FontOptionsFromPositional turns the positional form into
// these.
const OptionSpec kOptions[] = {
    RequiredValue("source"),
    RequiredValue("out"),
    kSignCertOption,
    kSignKeyOption,
};

// Checks the signing options first, then reads, compresses and verifies the font before publishing
// the .fnt. The seal follows only after the .fnt is written, and the printed CRC is the value a
// deployment must carry.
int RunFont(const ToolOptions& args)
{
    const xNarrowString sourceText = args.Get("source"), outText = args.Get("out");
    xNarrowString error;
    SigningIdentity identity;
    const SigningChoice signing = ReadSigningOptions(args, identity, error);
    if (signing == SigningChoice::Refused)
        return ReportError(ExitUsage, error);
    ByteVector font;
    // The limit is kLzma86MaxUnpackSize, the bound the error text gives as the launcher's 1 GiB.
    if (!ReadWholeFile(Utf8ToUtf16(sourceText), kLzma86MaxUnpackSize, font, error))
        return ReportError(ExitFailure, error + " (the launcher unpacks at most 1 GiB)");
    if (font.IsEmpty())
        return ReportError(ExitFailure, sourceText + " is empty");

    ByteVector packed;
    // false asks for no x86 branch filter, matching "no filter" in the help; the dictionary size
    // is derived from the font's size.
    if (!Lzma86Pack(font.Data(), font.Size(), false, PackageDictionarySize(font.Size()), packed))
        return ReportError(ExitFailure, "the LZMA encoder failed");
    ByteVector check;
    // Round trip: the packed bytes must unpack to exactly the same size and content, so a faulty
    // encoding is never published.
    if (!Lzma86Unpack(packed.Data(), packed.Size(), check) || check.Size() != font.Size() ||
        std::memcmp(check.Data(), font.Data(), font.Size()) != 0)
        return ReportError(ExitFailure, "the compressed font does not unpack to the font");
    if (!WritePublishedFile(Utf8ToUtf16(outText), packed.Data(), packed.Size(), error))
        return ReportError(ExitFailure, error);
    if (signing == SigningChoice::Signed) {
        // The launcher installs the font as "simhei.ttf" whatever the source file was called.
        const xString folder = GetPathDirectory(Utf8ToUtf16(outText));
        // The seal describes the uncompressed font and is written beside the .fnt, in the folder
        // of --out.
        if (!PublishSeal(folder, kInstalledFontName, font.Data(), font.Size(), uint64_t(std::time(nullptr)), 0,
                         identity, error))
            return ReportError(ExitFailure, error);
        PrintTool(ToolStream::Out, "%s%s: signed\n", kInstalledFontName, kSealSuffix);
    }

    // CRC-32C with seed 0 of the uncompressed font, not of the .fnt; the help says the launcher's
    // expected checksum must equal this value.
    uint32_t crc = Crc32c(font.Data(), font.Size(), 0);
    PrintTool(ToolStream::Out, "%s: %u bytes from %u\n", outText.CStr(), unsigned(packed.Size()), unsigned(font.Size()));
    PrintTool(ToolStream::Out, "font CRC-32C: 0x%08X (%u)\n", crc, crc);
    PrintTool(ToolStream::Out, "deployment setting (Deploy/<name>.ini), the launcher's expected font checksum:\n");
    PrintTool(ToolStream::Out, "FontCrc32c = 0x%08X\n", crc);
    return ExitOk;
}

}  // namespace

const PublishCommand FontCommand = {"font", kHelp, kOptions, std::size(kOptions), RunFont};

// Rewrites "font FONT.ttf OUT-FOLDER" into option form. Anything else comes back unchanged for the
// normal parser to judge: a count other than two, or any argument that is empty or starts with
// "-".
xNarrowStringList FontOptionsFromPositional(const xNarrowStringList& arguments)
{
    if (arguments.Size() != 2)
        return arguments;
    for (const xNarrowString& argument : arguments)
        if (argument.IsEmpty() || argument.CStr()[0] == '-')
            return arguments;
    xNarrowString out = arguments[1];
    // "font a.ttf C:\pub" gives --source a.ttf --out C:\pub/simhei.fnt; a folder already ending in
    // "/" or "\" gets no extra separator.
    if (!out.EndsWith("/") && !out.EndsWith("\\"))
        out += "/";
    xNarrowStringList options;
    options.PushBack(xNarrowString("--source"));
    options.PushBack(arguments[0]);
    options.PushBack(xNarrowString("--out"));
    options.PushBack(out + "simhei.fnt");
    return options;
}
