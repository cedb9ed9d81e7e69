#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool FolderLock::TryLockFile(const xString& folder, const char16_t* fileName)
{
    MakeDirectory(folder, true);
    xNarrowString path = GetFileSystem().ToNarrowFilePath(ToDirectoryPath(folder) + fileName);
    Busy_ = false;
    int fd = open(path.Begin(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // flock belongs to the open file description, so a second holder in the same process is
    // refused too (unlike fcntl record locks).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Busy_ = errno == EWOULDBLOCK;
        close(fd);
        return false;
    }
    if (ftruncate(fd, 0) != 0) {
        // The content does not matter; only the lock does.
    }
    Close();
    Handle_ = fd;
    return true;
}

void FolderLock::Close()
{
    if (Handle_ != kNoHandle) {
        close(int(Handle_));
        Handle_ = kNoHandle;
    }
}
