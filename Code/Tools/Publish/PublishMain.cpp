// korvane-publish: builds what the resource server publishes for the launcher.
#include "Tools/Publish/PublishArgs.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publish/PublishPlatform.h"

#include <cstdio>

namespace {

const char kUsage[] =
    "usage: korvane-publish <command> [options]\n"
    "\n"
    "commands:\n"
    "  client    pack a client folder into Startup<V>.pkg and its manifest Startup<V>.crc\n"
    "  versions  write ClientVersionSID.txt and LauncherVersion.txt\n"
    "  font      compress a font file into the .fnt the launcher downloads\n"
    "  respack   build the launcher's resource pack from a skin folder\n"
    "  verify    check a published client version on a server\n"
    "\n"
    "Run \"korvane-publish <command> --help\" for the options of a command.\n";

}  // namespace

int ReportError(int code, const xNarrowString& message)
{
    std::fprintf(stderr, "korvane-publish: error: %s\n", message.CStr());
    return code;
}

bool ParseOrExit(CommandArgs& args, const xNarrowStringList& arguments, const OptionSpec* specs, size_t specCount,
                 const char* help, int& exitCode)
{
    xNarrowString error;
    if (!args.Parse(arguments, 0, specs, specCount, error)) {
        exitCode = ReportError(ExitUsage, error);
        std::fputs(help, stderr);
        return true;
    }
    if (args.WantsHelp()) {
        std::fputs(help, stdout);
        exitCode = ExitOk;
        return true;
    }
    return false;
}

int main(int argc, char** argv)
{
    PrepareConsole();
    xNarrowStringList all = GetUtf8Arguments(argc, argv);
    if (all.Size() < 2) {
        std::fputs(kUsage, stderr);
        return ExitUsage;
    }
    xNarrowString command = all[1];
    xNarrowStringList rest;
    for (size_t i = 2; i < all.Size(); ++i)
        rest.PushBack(all[i]);
    if (command == xNarrowString("--help") || command == xNarrowString("-h") || command == xNarrowString("help")) {
        std::fputs(kUsage, stdout);
        return ExitOk;
    }
    if (command == xNarrowString("client"))
        return RunClientCommand(rest);
    if (command == xNarrowString("versions"))
        return RunVersionsCommand(rest);
    if (command == xNarrowString("font"))
        return RunFontCommand(rest);
    if (command == xNarrowString("respack"))
        return RunRespackCommand(rest);
    if (command == xNarrowString("verify"))
        return RunVerifyCommand(rest);
    ReportError(ExitUsage, xNarrowString("unknown command \"") + command + "\"");
    std::fputs(kUsage, stderr);
    return ExitUsage;
}
