// korvane-publish respack: the resource pack built into the launcher executable.
#include "Launcher/LauncherShared/Module/Package/Lzma86.h"
#include "Tools/Common/ToolConsole.h"
#include "Tools/Common/ToolFiles.h"
#include "Tools/Publish/PublishCommands.h"
#include "Tools/Publish/SourceFolder.h"
#include "Tools/Publishing/ResourcePackWriter.h"

namespace {

const char kHelp[] =
    "usage: korvane-publish respack --source DIR --out FILE\n"
    "\n"
    "Packs every file below DIR (skin layouts and images) into the launcher's resource pack, named\n"
    "by their paths relative to DIR and sorted without regard to case.\n"
    "\n"
    "  --source DIR   the skin folder\n"
    "  --out FILE     the compressed pack\n";

// Both options are declared with RequiredValue, and RunCommand checks them with HasRequired before
// RunRespack runs.
const OptionSpec kOptions[] = {
    RequiredValue("source"),
    RequiredValue("out"),
};

// Lists the source folder and reads each file whole into memory under its relative name converted
// to UTF-16. It builds the pack from all of them and writes the pack in one call. Any failure
// returns 1 before anything is written, and an empty folder is refused as well.
int RunRespack(const ToolOptions& args)
{
    const xNarrowString sourceText = args.Get("source"), outText = args.Get("out");
    xNarrowString error;
    AlignedVector<SourceFile> listed;
    if (!ListSourceFolder(Utf8ToUtf16(sourceText), listed, error))
        return ReportError(ExitFailure, error);
    if (listed.IsEmpty())
        return ReportError(ExitFailure, sourceText + " holds no files");
    AlignedVector<ResourcePackFile> files;
    for (const SourceFile& source : listed) {
        ResourcePackFile file;
        file.Name = Utf8ToUtf16(source.Name);
        // Each file is bounded by kLzma86MaxUnpackSize, and a larger file stops the whole command.
        if (!ReadWholeFile(source.Path, kLzma86MaxUnpackSize, file.Bytes, error))
            return ReportError(ExitFailure, error);
        files.PushBack(std::move(file));
    }
    ByteVector pack;
    if (!BuildResourcePack(files, pack, error))
        return ReportError(ExitFailure, error);
    if (!WritePublishedFile(Utf8ToUtf16(outText), pack.Data(), pack.Size(), error))
        return ReportError(ExitFailure, error);
    // The counts are narrowed to unsigned for printing.
    PrintTool(ToolStream::Out, "%s: %u files, %u bytes\n", outText.CStr(), unsigned(files.Size()), unsigned(pack.Size()));
    return ExitOk;
}

}  // namespace

const PublishCommand RespackCommand = {"respack", kHelp, kOptions, std::size(kOptions), RunRespack};
