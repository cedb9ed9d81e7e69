#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/Package/EntryNames.h"

#include "Engine/Common/FileSystem.h"

bool FolderLock::TryLock(const xString& folder)
{
    Close();
    MakeDirectory(folder, true);
    xString path = GetFileSystem().ToSystemFilePath(ToDirectoryPath(folder) + kClientFolderLockName);
    // No sharing: a second open, from this process or another, fails while this one is held.
    KernelHandle handle(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        return false;
    Handle_ = reinterpret_cast<intptr_t>(handle.Release());
    return true;
}

void FolderLock::Close()
{
    KernelHandle held(reinterpret_cast<HANDLE>(Handle_));  // closed on return (kNoHandle is "none")
    Handle_ = kNoHandle;
}
