// korvane-publish versions: the version texts of the resource server.
#include "Tools/Common/ToolConsole.h"
#include "Tools/Common/ToolFiles.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publishing/VersionFiles.h"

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
    RequiredValue("out"),
    RequiredValue("default"),
    RepeatableValue("server"),
    OptionalValue("launcher-version"),
};

// Publishes one version text in the folder and prints it.
bool PublishText(const xString& folder, const char* name, const xNarrowString& text, xNarrowString& error)
{
    if (!WritePublishedFile(folder + Utf8ToUtf16(name), text.Begin(), text.Length(), error))
        return false;
    PrintTool(ToolStream::Out, "%s: %s", name, text.CStr());
    return true;
}

int RunVersions(const ToolOptions& args)
{
    xNarrowString error;
    AlignedVector<ServerVersion> servers;
    for (const xNarrowString& pair : args.GetAll("server")) {
        xNarrowStringList parts;
        pair.Split(xNarrowString("="), parts);
        if (parts.Size() != 2)
            return ReportError(ExitUsage, xNarrowString("--server needs SID=V, got \"") + pair + "\"");
        servers.PushBack(ServerVersion{parts[0], parts[1]});
    }
    xNarrowString versionText;
    if (!BuildClientVersionFile(args.Get("default"), servers, versionText, error))
        return ReportError(ExitUsage, error);
    xNarrowString launcherText;
    if (args.Has("launcher-version")) {
        uint32_t number = 0;
        if (!ParseLauncherVersion(args.Get("launcher-version"), number, error))
            return ReportError(ExitUsage, error);
        launcherText = BuildLauncherVersionFile(number);
    }

    const xString outFolder = Utf8ToUtf16(args.Get("out"));
    const xString out = ToDirectoryPath(outFolder);
    if (!CreateFolder(outFolder, error) || !PublishText(out, "ClientVersionSID.txt", versionText, error) ||
        (!launcherText.IsEmpty() && !PublishText(out, "LauncherVersion.txt", launcherText, error)))
        return ReportError(ExitFailure, error);
    return ExitOk;
}

}  // namespace

const PublishCommand VersionsCommand = {"versions", kHelp, kOptions, std::size(kOptions),
                                        RunVersions};
