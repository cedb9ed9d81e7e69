#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/FileSystem.h"

#include <windows.h>

bool FolderLock::TryLockFile(const xString& folder, const char16_t* fileName)
{
    Close();
    MakeDirectory(folder, true);
    xString path = GetFileSystem().ToSystemFilePath(ToDirectoryPath(folder) + fileName);
    // No sharing: a second open, from this process or another, fails while this one is held.
    HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t*>(path.Begin()), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        Busy_ = GetLastError() == ERROR_SHARING_VIOLATION;
        return false;
    }
    Busy_ = false;
    Handle_ = reinterpret_cast<intptr_t>(handle);
    return true;
}

void FolderLock::Close()
{
    if (Handle_ != kNoHandle) {
        CloseHandle(reinterpret_cast<HANDLE>(Handle_));
        Handle_ = kNoHandle;
    }
}
