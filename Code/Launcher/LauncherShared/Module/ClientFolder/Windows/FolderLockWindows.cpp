#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include "Engine/Common/FileSystem.h"

bool FolderLock::TryLockFile(const xString& folder, const char16_t* fileName)
{
    MakeDirectory(folder, true);
    xString path = GetFileSystem().ToSystemFilePath(ToDirectoryPath(folder) + fileName);
    // No sharing: a second open, from this process or another, fails while this one is held.
    KernelHandle handle(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    Busy_ = !handle && GetLastError() == ERROR_SHARING_VIOLATION;
    if (!handle)
        return false;
    Close();
    Handle_ = reinterpret_cast<intptr_t>(handle.Release());
    return true;
}

void FolderLock::Close()
{
    KernelHandle held(reinterpret_cast<HANDLE>(Handle_));  // closed on return (kNoHandle is "none")
    Handle_ = kNoHandle;
}
