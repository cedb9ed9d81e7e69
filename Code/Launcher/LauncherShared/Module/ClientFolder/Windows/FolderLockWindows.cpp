#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include "Engine/Common/FileSystem.h"

bool FolderLock::TryLockFile(const xString& folder, const char16_t* fileName)
{
    Busy_ = false;
    MakeDirectory(folder, true);
    xString path = GetFileSystem().ToSystemFilePath(ToDirectoryPath(folder) + fileName);
    // No sharing: a second open, from this process or another, fails while this one is held.
    // The file is opened, never truncated or written, and a link at its name (a reparse point, or
    // a hard link to another file) is opened as the link itself, then removed and the file made
    // anew.
    auto open = [&path](DWORD disposition) {
        return KernelHandle(CreateFileW(Wide(path), GENERIC_WRITE, 0, nullptr, disposition,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    };
    KernelHandle handle = open(OPEN_ALWAYS);
    BY_HANDLE_FILE_INFORMATION info;
    if (handle && GetFileInformationByHandle(handle.Get(), &info) &&
        ((info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
         info.nNumberOfLinks > 1)) {
        handle = KernelHandle();
        handle = DeleteFileW(Wide(path)) ? open(CREATE_NEW) : KernelHandle();
        if (!handle)
            return false;
    }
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
