#include "Launcher/LauncherShared/Module/ClientFolder/CacheCleaning.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLogDevices.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"

xString CacheExtension(const xString& path)
{
    uint32_t dot = path.FindLast(u'.');
    if (dot == xString::NotFound)
        return xString();
    for (uint32_t i = dot + 1; i < path.Length(); ++i)
        if (path[i] == u'/' || path[i] == u'\\' || path[i] == u':')
            return xString();
    xString extension = path.Substring(dot);
    ToLowerInPlace(extension);
    return extension;
}

bool IsLauncherCacheFile(const xString& name, const xString& logBase)
{
    const xString extension = CacheExtension(name);
    if (extension == xString(u".td"))
        return true;  // the downloader's temporary name, whatever it fetched
    xString folded(name);
    ToLowerInPlace(folded);
    if (folded.StartsWith(xString(u"startup")) &&
        (extension == xString(u".pkg") || extension == xString(u".crc") || extension == xString(u".idx") ||
         extension == xString(u".chk") || extension == xString(u".sig") ||  // .sig: the index's signature
         extension == xString(u".resume")))  // .resume: the record of an unfinished package download
        return true;
    return IsLogFileOf(name, logBase);
}

bool KeepsInClientFolder(const xString& path)
{
    // The lock file must stay: removing it would let another launcher lock a fresh file in the
    // same folder while this one still holds the old one.
    return CacheExtension(path) == xString(u".exe") ||
           FoldedEntryName(GetLastPathComponent(path)) == FoldedEntryName(xString(kClientFolderLockName));
}

namespace {

// Deletes, below `folder` at any depth, the files `deletes` names; no link is entered or deleted,
// and a folder that is itself a link is left alone.
template <typename Rule>
void DeleteFilesBelow(const xString& folder, bool recursive, Rule deletes)
{
    if (GetFileSystem().IsLink(folder))
        return;
    xStringList files;
    if (recursive)
        FindEntriesRecursive(files, folder + u"*.*", true, false);
    else
        FindEntries(files, folder + u"*.*", true, false);
    for (const xString& file : files)
        if (deletes(file))
            DeleteFileChecked(file, true, true);
}

}  // namespace

void CleanCacheIn(const xString& launcherFolder, const xString& clientFolder, const xString& logBase)
{
    // The check/download thread reads and writes these files: it ends before any is deleted.
    StopDownloadThread();
    DownloadStatus.State = DownloadState::Idle;

    DeleteFilesBelow(launcherFolder, false,
                     [&](const xString& file) { return IsLauncherCacheFile(GetLastPathComponent(file), logBase); });
    DeleteFilesBelow(launcherFolder + kChunkStagingFolder, true, [](const xString&) { return true; });
    if (!clientFolder.IsEmpty())
        DeleteFilesBelow(clientFolder, true, [](const xString& file) { return !KeepsInClientFolder(file); });
}
