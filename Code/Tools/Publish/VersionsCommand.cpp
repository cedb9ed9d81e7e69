// korvane-publish versions: the version texts of the resource server.
#include "Tools/Publishing/VersionFiles.h"
#include "Tools/Publish/OutputFile.h"
#include "Tools/Publish/PublishCommands.h"

#include <cstdio>
#include <system_error>

namespace {

const char kHelp[] =
    "usage: korvane-publish versions --out DIR --default V [--server SID=V ...] [--launcher-version N]\n"
    "\n"
    "Writes DIR/ClientVersionSID.txt (the client version of every game server, \"default\" for the\n"
    "others) and, with --launcher-version, DIR/LauncherVersion.txt.\n"
    "\n"
    "  --out DIR               folder of the resource server's files (created when missing)\n"
    "  --default V             client version for servers without an entry of their own\n"
    "  --server SID=V          client version of one server id (repeatable)\n"
    "  --launcher-version N    newest launcher: a number such as 1000002, or 1.0.0.2\n";

const OptionSpec kOptions[] = {
    {"out", true, false},
    {"default", true, false},
    {"server", true, true},
    {"launcher-version", true, false},
};

}  // namespace

int RunVersionsCommand(const xNarrowStringList& arguments)
{
    CommandArgs args;
    int exitCode = ExitOk;
    if (ParseOrExit(args, arguments, kOptions, sizeof(kOptions) / sizeof(kOptions[0]), kHelp, exitCode))
        return exitCode;
    xNarrowString outText, defaultVersion, error;
    if (!args.Require("out", outText, error) || !args.Require("default", defaultVersion, error))
        return ReportError(ExitUsage, error);

    AlignedVector<ServerVersion> servers;
    for (const xNarrowString& pair : args.GetAll("server")) {
        xNarrowStringList parts;
        pair.Split(xNarrowString("="), parts);
        if (parts.Size() != 2)
            return ReportError(ExitUsage, xNarrowString("--server needs SID=V, got \"") + pair + "\"");
        servers.PushBack(ServerVersion{parts[0], parts[1]});
    }
    xNarrowString versionText;
    if (!BuildClientVersionFile(defaultVersion, servers, versionText, error))
        return ReportError(ExitUsage, error);
    xNarrowString launcherText;
    if (args.Has("launcher-version")) {
        uint32_t number = 0;
        if (!ParseLauncherVersion(args.Get("launcher-version"), number, error))
            return ReportError(ExitUsage, error);
        launcherText = BuildLauncherVersionFile(number);
    }

    std::filesystem::path out = PathFromUtf8(outText);
    std::error_code code;
    std::filesystem::create_directories(out, code);
    if (!std::filesystem::is_directory(out, code))
        return ReportError(ExitFailure, xNarrowString("cannot create the folder ") + outText);
    if (!WriteFileAtomically(out / "ClientVersionSID.txt", reinterpret_cast<const uint8_t*>(versionText.Begin()),
                             versionText.Length(), error))
        return ReportError(ExitFailure, error);
    std::printf("ClientVersionSID.txt: %s", versionText.CStr());
    if (!launcherText.IsEmpty()) {
        if (!WriteFileAtomically(out / "LauncherVersion.txt", reinterpret_cast<const uint8_t*>(launcherText.Begin()),
                                 launcherText.Length(), error))
            return ReportError(ExitFailure, error);
        std::printf("LauncherVersion.txt: %s", launcherText.CStr());
    }
    return ExitOk;
}
