// korvane-publish respack: the resource pack built into the launcher executable.
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Publishing/ResourcePackWriter.h"
#include "Tools/Publish/OutputFile.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publish/SourceFolder.h"

#include <cstdio>

namespace {

const char kHelp[] =
    "usage: korvane-publish respack --source DIR --out FILE\n"
    "\n"
    "Packs every file below DIR (skin layouts and images) into the launcher's resource pack, named\n"
    "by their paths relative to DIR and sorted without regard to case.\n"
    "\n"
    "  --source DIR   the skin folder\n"
    "  --out FILE     the compressed pack\n";

const OptionSpec kOptions[] = {
    {"source", true, false},
    {"out", true, false},
};

}  // namespace

int RunRespackCommand(const xNarrowStringList& arguments)
{
    CommandArgs args;
    int exitCode = ExitOk;
    if (ParseOrExit(args, arguments, kOptions, sizeof(kOptions) / sizeof(kOptions[0]), kHelp, exitCode))
        return exitCode;
    xNarrowString sourceText, outText, error;
    if (!args.Require("source", sourceText, error) || !args.Require("out", outText, error))
        return ReportError(ExitUsage, error);

    AlignedVector<SourceFile> listed;
    if (!ListSourceFolder(PathFromUtf8(sourceText), listed, error))
        return ReportError(ExitFailure, error);
    if (listed.IsEmpty())
        return ReportError(ExitFailure, sourceText + " holds no files");
    AlignedVector<ResourcePackFile> files;
    for (const SourceFile& source : listed) {
        ResourcePackFile file;
        file.Name = Utf8ToUtf16(source.Name);
        if (!ReadSourceFile(source.Path, kLzma86MaxUnpackSize, file.Bytes, error))
            return ReportError(ExitFailure, error);
        files.PushBack(std::move(file));
    }
    ByteVector pack;
    if (!BuildResourcePack(files, pack, error))
        return ReportError(ExitFailure, error);
    if (!WriteFileAtomically(PathFromUtf8(outText), pack.Data(), pack.Size(), error))
        return ReportError(ExitFailure, error);
    std::printf("%s: %u files, %u bytes\n", outText.CStr(), unsigned(files.Size()), unsigned(pack.Size()));
    return ExitOk;
}
