#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include "Engine/Common/FileSystem.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

bool FolderLock::TryLockFile(const xString& folder, const char16_t* fileName)
{
    MakeDirectory(folder, true);
    xNarrowString path = GetFileSystem().ToNarrowFilePath(ToDirectoryPath(folder) + fileName);
    Busy_ = false;
    // Never through a link: a symbolic link, or a hard link to another file (whose lock would be
    // shared with whatever else uses it), planted at the lock's name is removed and the file made
    // anew. Nothing is ever written to the file; O_NONBLOCK keeps a planted FIFO from stopping
    // the open.
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(path.Begin(), flags, 0644);
    struct stat info;
    const bool linked = fd < 0 ? errno == ELOOP : fstat(fd, &info) == 0 && info.st_nlink > 1;
    if (linked) {
        if (fd >= 0)
            close(fd);
        fd = unlink(path.Begin()) == 0 ? open(path.Begin(), flags | O_EXCL, 0644) : -1;
    }
    if (fd < 0)
        return false;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return false;
    }
    // flock belongs to the open file description, so a second holder in the same process is
    // refused too (unlike fcntl record locks).
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        Busy_ = errno == EWOULDBLOCK;
        close(fd);
        return false;
    }
    Close();  // the held lock goes only once the new one is taken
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
