/*
 * Collects every regular file below a root folder, recording for each its path relative to the
 * root, its full path and its size. ListSourceFolder checks the root, normalises it once and
 * passes the length of that normalised form down. ListBelow then enumerates one folder, recurses
 * into its subfolders, and names each file by cutting that prefix off its path.
 */
#include "Tools/Publish/SourceFolder.h"

#include "Engine/Common/FileSystem.h"

namespace {

bool ListBelow(const xString& folder, uint32_t rootLength, AlignedVector<SourceFile>& files, xNarrowString& error)
{
    xStringList subfolders;
    bool special = false;
    // Subfolders are only gathered during the enumeration and are descended into after it
    // finishes. Once a special entry has been seen, the callback ignores every remaining entry.
    bool listed = GetFileSystem().EnumerateDirectoryWithInfo(folder, [&](const xString& path, const FileInfo& info) {
        if (special)
            return;
        if (info.IsFolder) {
            subfolders.PushBack(path);
        } else if (info.IsSpecial) {
            error = Utf16ToUtf8(path) + " is neither a file nor a folder";
            special = true;
        } else {
            files.PushBack(SourceFile{Utf16ToUtf8(path.Substring(rootLength)), path, info.Size});
        }
    });
    // A special entry is reported ahead of an enumeration failure, so its more specific message is
    // the one kept.
    if (special)
        return false;
    if (!listed) {
        error = xNarrowString("cannot read ") + Utf16ToUtf8(folder);
        return false;
    }
    for (const xString& subfolder : subfolders)
        if (!ListBelow(subfolder, rootLength, files, error))
            return false;
    return true;
}

}  // namespace

bool ListSourceFolder(const xString& root, AlignedVector<SourceFile>& files, xNarrowString& error)
{
    FileSystem& fs = GetFileSystem();
    if (root.IsEmpty() || !fs.DirectoryExists(root)) {
        error = Utf16ToUtf8(root) + " is not a folder";
        return false;
    }
    // Entries come back as the folder's normalised form followed by their names.
    const xString folder = Utf8ToUtf16(fs.ToNarrowDirectoryPath(root));
    // For example, if the normalised form were "skin/", the length is 5 and "skin/ui/a.png" is
    // named "ui/a.png".
    return ListBelow(folder, folder.Length(), files, error);
}
