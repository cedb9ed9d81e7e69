// korvane-publish versions: the version texts of the resource server.
#include "Tools/Common/ToolConsole.h"
#include "Tools/Common/ToolFiles.h"
#include "Tools/Publish/PublishCommands.h"
#include "Launcher/LauncherShared/Module/Package/FileSeal.h"
#include "Tools/Publish/SigningOptions.h"
#include "Tools/Publishing/VersionFiles.h"

#include <ctime>

namespace {

// The usage text registered with the command. It describes the same eight options that kOptions
// declares.
const char kHelp[] =
    "usage: korvane-publish versions --out DIR --default V [--server SID=V ...] [--launcher-version N]\n"
    "                                [--sign-cert CERT --sign-key KEY [--expires DAYS] [--serial N]]\n"
    "\n"
    "Writes DIR/ClientVersionSID.txt (the client version of every game server, \"default\" for the\n"
    "others) and, with --launcher-version, DIR/LauncherVersion.txt.\n"
    "\n"
    "  --out DIR               folder of the resource server's files (created when missing)\n"
    "  --default V             client version for servers without an entry of their own\n"
    "  --server SID=V          client version of one server id (repeatable)\n"
    "  --launcher-version N    newest launcher: a number such as 1000002, or 1.0.0.2\n"
    "  --sign-cert CERT, --sign-key KEY\n"
    "                          also seal each file: <file>.seal (its size and SHA-256, the publish\n"
    "                          serial, the expiry) signed as <file>.seal.sig with this certificate\n"
    "                          and private key (PEM files)\n"
    "  --expires DAYS          the seals expire DAYS days from now (default: never)\n"
    "  --serial N              the publish serial (default: the current time in seconds); a launcher\n"
    "                          refuses a seal with a lower serial than one it accepted before\n";

// The option table used to parse the arguments: "out" and "default" are declared with
// RequiredValue, "server" may be given many times, and the two signing options come from the
// shared signing definitions.
const OptionSpec kOptions[] = {
    RequiredValue("out"),
    RequiredValue("default"),
    RepeatableValue("server"),
    OptionalValue("launcher-version"),
    kSignCertOption,
    kSignKeyOption,
    OptionalValue("expires"),
    OptionalValue("serial"),
};

// Publishes one version text in the folder and prints it.
bool PublishText(const xString& folder, const char* name, const xNarrowString& text, xNarrowString& error)
{
    // The name is appended straight to the folder, so the folder must end in a separator;
    // RunVersions passes the result of ToDirectoryPath.
    if (!WritePublishedFile(folder + Utf8ToUtf16(name), text.Begin(), text.Length(), error))
        return false;
    PrintTool(ToolStream::Out, "%s: %s", name, text.CStr());
    return true;
}

// Every argument check runs before anything is written and fails with ExitUsage. Only creating the
// folder or writing a file fails with ExitFailure.
int RunVersions(const ToolOptions& args)
{
    xNarrowString error;
    AlignedVector<ServerVersion> servers;
    for (const xNarrowString& pair : args.GetAll("server")) {
        xNarrowStringList parts;
        // Splitting on "=" turns "eu1=1.2" into two parts; a pair without exactly one separator
        // gives another count and is refused.
        pair.Split(xNarrowString("="), parts);
        if (parts.Size() != 2)
            return ReportError(ExitUsage, xNarrowString("--server needs SID=V, got \"") + pair + "\"");
        servers.PushBack(ServerVersion{parts[0], parts[1]});
    }
    xNarrowString versionText;
    // BuildClientVersionFile checks the default and each per-server version, so its error counts
    // as a usage error.
    if (!BuildClientVersionFile(args.Get("default"), servers, versionText, error))
        return ReportError(ExitUsage, error);
    xNarrowString launcherText;
    if (args.Has("launcher-version")) {
        uint32_t number = 0;
        if (!ParseLauncherVersion(args.Get("launcher-version"), number, error))
            return ReportError(ExitUsage, error);
        // launcherText stays empty without the option, and the empty text is what skips
        // LauncherVersion.txt below.
        launcherText = BuildLauncherVersionFile(number);
    }

    SigningIdentity identity;
    const SigningChoice signing = ReadSigningOptions(args, identity, error);
    // Refused means the signing options were given but cannot be used; any other choice means
    // either unsigned or signed.
    if (signing == SigningChoice::Refused)
        return ReportError(ExitUsage, error);
    // By default the serial is the current time in seconds, so later publishes get higher serials
    // than earlier ones.
    const uint64_t now = uint64_t(std::time(nullptr));
    uint64_t serial = now, days = 0;
    if (args.Has("serial") && !ParseNumber(args.Get("serial"), 1, 9999999999999999ull, serial))
        return ReportError(ExitUsage, "--serial needs a positive number");
    if (args.Has("expires") && !ParseNumber(args.Get("expires"), 1, 36500, days))
        return ReportError(ExitUsage, "--expires needs a number of days from 1 to 36500");
    // This is checked after both values were parsed, so a malformed value is reported before a
    // missing certificate.
    if (signing != SigningChoice::Signed && (args.Has("serial") || args.Has("expires")))
        return ReportError(ExitUsage, "--serial and --expires need --sign-cert and --sign-key");
    // For example, 30 days gives now + 2,592,000 seconds; 0 means no expiry, and the expiry is
    // then left out of the printed line.
    const uint64_t expires = days ? now + days * 86400 : 0;

    const xString outFolder = Utf8ToUtf16(args.Get("out"));
    const xString out = ToDirectoryPath(outFolder);
    // Writes the text first and then, only when signing, its seal, which records serial, expiry
    // and identity; a failure leaves its reason in error.
    auto publish = [&](const char* name, const xNarrowString& text) {
        if (!PublishText(out, name, text, error))
            return false;
        if (signing != SigningChoice::Signed)
            return true;
        if (!PublishSeal(out, name, text, serial, expires, identity, error))
            return false;
        // Prints the seal's name, which is the file name followed by kSealSuffix, with its serial
        // and, when set, its expiry.
        PrintTool(ToolStream::Out, "%s%s: serial %llu%s\n", name, kSealSuffix, static_cast<unsigned long long>(serial),
                  expires ? xNarrowString::Printf(", expires %llu", static_cast<unsigned long long>(expires)).CStr() : "");
        return true;
    };
    // These run in order and stop at the first failure, so if LauncherVersion.txt fails,
    // ClientVersionSID.txt has already been written.
    if (!CreateFolder(outFolder, error) || !publish("ClientVersionSID.txt", versionText) ||
        (!launcherText.IsEmpty() && !publish("LauncherVersion.txt", launcherText)))
        return ReportError(ExitFailure, error);
    return ExitOk;
}

}  // namespace

// Registers the command under "versions" with its help, options, option count and handler.
const PublishCommand VersionsCommand = {"versions", kHelp, kOptions, std::size(kOptions),
                                        RunVersions};
