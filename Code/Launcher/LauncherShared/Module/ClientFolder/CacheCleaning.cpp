#include "Launcher/LauncherShared/Module/ClientFolder/CacheCleaning.h"

#include "Engine/Common/FileSystem.h"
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

bool KeepsInLauncherFolder(const xString& path)
{
    xString extension = CacheExtension(path);
    return extension == xString(u".exe") || extension == xString(u".fnt") || extension == xString(u".ttf") ||
           extension == xString(u".ttc");
}

bool KeepsInClientFolder(const xString& path)
{
    // The lock file must stay: removing it would let another launcher lock a fresh file in the
    // same folder while this one still holds the old one.
    return CacheExtension(path) == xString(u".exe") ||
           FoldedEntryName(GetLastPathComponent(path)) == FoldedEntryName(xString(kClientFolderLockName));
}

void CleanCacheIn(const xString& launcherFolder, const xString& clientFolder)
{
    // The check/download thread reads and writes these files: it ends before any is deleted.
    StopDownloadThread();
    DownloadStatus.State = DownloadState::Idle;

    xStringList files;
    FindEntries(files, launcherFolder + u"*.*", true, false);
    for (const xString& file : files)
        if (!KeepsInLauncherFolder(file))
            DeleteFileChecked(file, true, true);

    if (clientFolder.IsEmpty())
        return;
    files.Clear();
    FindEntriesRecursive(files, clientFolder + u"*.*", true, false);
    for (const xString& file : files)
        if (!KeepsInClientFolder(file))
            DeleteFileChecked(file, true, true);
}
