// korvane-publish: builds what the resource server publishes for the launcher.
#include "Tools/Common/ToolConsole.h"
#include "Tools/Publish/PublishCommands.h"

namespace {

// Printed when no command is given, for "help", and after an unknown command name.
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

// main compares the first argument with each entry's Name, in this order.
const PublishCommand* const kCommands[] = {&ClientCommand, &VersionsCommand, &FontCommand, &RespackCommand,
                                           &VerifyCommand};

// Parses the command's options, answers --help, and runs the command on a complete command line.
int RunCommand(const PublishCommand& command, const xNarrowStringList& arguments)
{
    ToolOptions options;
    xNarrowString error;
    // A parse failure prints the error and then the command's help, both to standard error, and
    // exits with 2.
    if (!options.Parse(arguments, command.Options, command.OptionCount, error)) {
        ReportError(ExitUsage, error);
        WriteToolText(ToolStream::Error, command.Help);
        return ExitUsage;
    }
    // Help is answered after a successful parse but before the required options are checked, so
    // "--help" works without them. With an unknown option, though, the parse still fails first.
    if (options.WantsHelp()) {
        WriteToolText(ToolStream::Out, command.Help);
        return ExitOk;
    }
    if (!options.HasRequired(command.Options, command.OptionCount, error))
        return ReportError(ExitUsage, error);
    return command.Run(options);
}

}  // namespace

int ReportError(int code, const xNarrowString& message)
{
    WriteToolText(ToolStream::Error, "korvane-publish: error: " + message + "\n");
    return code;
}

// Exits with 0 for help, 2 for a bad or missing command, and otherwise with whatever the command's
// Run returns.
int main(int argc, char** argv)
{
    xNarrowStringList all = GetToolArguments(argc, argv);
    if (all.IsEmpty()) {
        WriteToolText(ToolStream::Error, kUsage);
        return ExitUsage;
    }
    const xNarrowString name = all[0];
    if (name == xNarrowString("--help") || name == xNarrowString("-h") || name == xNarrowString("help")) {
        WriteToolText(ToolStream::Out, kUsage);
        return ExitOk;
    }
    xNarrowStringList rest;
    for (size_t i = 1; i < all.Size(); ++i)
        rest.PushBack(all[i]);
    for (const PublishCommand* command : kCommands)
        if (name == xNarrowString(command->Name))
            return RunCommand(*command, command == &FontCommand ? FontOptionsFromPositional(rest) : rest);
    ReportError(ExitUsage, xNarrowString("unknown command \"") + name + "\"");
    WriteToolText(ToolStream::Error, kUsage);
    return ExitUsage;
}
