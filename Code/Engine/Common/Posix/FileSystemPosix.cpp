// The file system layer over POSIX calls, for the native build's tools and tests.
//
// Differences from Windows that callers may notice:
// - Share modes do not exist; OpenRead's allowWriters and OpenWrite's share mode are ignored.
// - "Read-only" is the absence of write permission bits. Deleting or replacing a read-only file
//   still succeeds when its folder is writable, where Windows refuses.
// - Names are compared with their exact spelling; GetStoredSpelling finds a component whose
//   name differs only in letter case.
#include "Engine/Common/AsyncReadFile.h"
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/FileSystemPlatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

const char16_t SystemPathSeparator = u'/';

namespace {

// Turns an engine path into its system spelling and then into the UTF-8 bytes the POSIX calls
// take; the file operations below reach the disk through it or through the directory-path variant.
xNarrowString NativePath(const xString& path)
{
    return Utf16ToUtf8(GetFileSystem().ToSystemFilePath(path));
}

// Owns one descriptor and closes it on destruction, so an early return cannot leak it; -1 means
// none. Release hands the descriptor on unclosed, which OpenRead does only after its checks
// passed.
class OwnedDescriptor
{
public:
    explicit OwnedDescriptor(int fd = -1) : Fd_(fd) {}
    ~OwnedDescriptor() { Reset(); }
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int Get() const { return Fd_; }
    bool IsValid() const { return Fd_ >= 0; }
    int Release()
    {
        int fd = Fd_;
        Fd_ = -1;
        return fd;
    }
    // Sets -1 after closing so a later Reset or the destructor never closes the same number again,
    // which could by then belong to another open file.
    void Reset()
    {
        if (Fd_ >= 0)
            close(Fd_);
        Fd_ = -1;
    }

private:
    int Fd_;
};

// Closes the directory stream on every exit from an enumeration; a null stream, from a failed
// opendir, is held and ignored.
class OwnedDir
{
public:
    explicit OwnedDir(DIR* dir) : Dir_(dir) {}
    ~OwnedDir()
    {
        if (Dir_)
            closedir(Dir_);
    }
    OwnedDir(const OwnedDir&) = delete;
    OwnedDir& operator=(const OwnedDir&) = delete;
    DIR* Get() const { return Dir_; }

private:
    DIR* Dir_;
};

// The engine counts 100 ns ticks: seconds times 10,000,000 plus nanoseconds divided by 100, added
// to the epoch's tick count. E.g. 1.5 s after the epoch gives TicksAt1970 + 15,000,000; anything
// below 100 ns is dropped.
xDateTime ToDateTime(const timespec& time)
{
    return TicksAt1970 + int64_t(time.tv_sec) * 10000000 + int64_t(time.tv_nsec) / 100;
}

FileInfo ToFileInfo(const struct stat& status)
{
    FileInfo info;
    info.Exists = true;
    info.IsFolder = S_ISDIR(status.st_mode);
    // Read-only only when no write bit is set for owner, group or others; one remaining bit makes
    // the file writable here.
    info.IsReadOnly = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    // Special covers whatever is neither a regular file, a folder nor a link: devices, pipes,
    // sockets.
    info.IsSpecial = !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode) && !S_ISLNK(status.st_mode);
    info.Modified = ToDateTime(status.st_mtim);
    info.Created = ToDateTime(status.st_ctim);  // POSIX keeps no creation time; the change time stands in
    info.Accessed = ToDateTime(status.st_atim);
    // Folders report ~0 as their size instead of the st_size of the directory itself.
    info.Size = info.IsFolder ? ~uint64_t(0) : uint64_t(status.st_size);
    return info;
}

// The read-ahead: Start asks the kernel to fetch the range in the background, Wait reads it
// with pread. The kernel's page cache does the overlapping that Windows does with an
// overlapped read.
class PreadReadSource final : public AsyncReadSource
{
public:
    explicit PreadReadSource(int fd) : File_(fd) {}

    // Only records the range and gives the kernel a hint whose result is ignored, so it returns
    // true every time; the actual read and any error come in Wait.
    bool Start(void* buffer, uint64_t offset, uint32_t count) override
    {
        Buffer_ = static_cast<uint8_t*>(buffer);
        Offset_ = offset;
        Count_ = count;
        posix_fadvise(File_.Get(), off_t(offset), off_t(count), POSIX_FADV_WILLNEED);
        return true;
    }

    // Loops because pread may return fewer bytes than asked; EINTR retries, zero means end of
    // file. E.g. 4096 asked with 1000 left: the first pread gets 1000, the next 0, so Done with
    // bytes 1000; EndOfFile only when nothing at all was read.
    WaitResult Wait(uint32_t& bytes) override
    {
        bytes = 0;
        while (bytes < Count_) {
            ssize_t got = pread(File_.Get(), Buffer_ + bytes, Count_ - bytes, off_t(Offset_ + bytes));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return WaitResult::Failed;
            if (got == 0)
                break;
            bytes += uint32_t(got);
        }
        return bytes == 0 ? WaitResult::EndOfFile : WaitResult::Done;
    }

private:
    OwnedDescriptor File_;
    uint8_t* Buffer_ = nullptr;
    uint64_t Offset_ = 0;
    uint32_t Count_ = 0;
};

// Blocking descriptor I/O for files opened to write; reads and writes go in pieces of at most 1
// MiB, and write failures keep their errno in LastError_.
class SyncWriteFile final : public PositionedWriter
{
public:
    static constexpr int64_t PieceSize = 1048576;

    explicit SyncWriteFile(int fd) : File_(fd) {}

    // -1 both when the file is closed and when lseek itself fails.
    int64_t Tell() override { return File_.IsValid() ? int64_t(lseek(File_.Get(), 0, SEEK_CUR)) : -1; }
    bool Seek(uint64_t position) override
    {
        return File_.IsValid() && lseek(File_.Get(), off_t(position), SEEK_SET) >= 0;
    }
    bool SeekFromEnd(int64_t offset) override
    {
        return File_.IsValid() && lseek(File_.Get(), off_t(offset), SEEK_END) >= 0;
    }
    // Each piece must come back whole: any short read or error fails the whole call. E.g. 2.5 MiB
    // is read as 1 MiB, 1 MiB and 0.5 MiB.
    bool Read(void* destination, int64_t count) override
    {
        uint8_t* out = static_cast<uint8_t*>(destination);
        while (count > 0) {
            size_t piece = size_t(count < PieceSize ? count : PieceSize);
            ssize_t done = File_.IsValid() ? read(File_.Get(), out, piece) : -1;
            if (done < 0 && errno == EINTR)
                continue;
            if (done != ssize_t(piece))
                return false;
            out += piece;
            count -= int64_t(piece);
        }
        return count == 0;
    }
    // Closing gives true every time; calls after it fail on the invalid descriptor.
    bool Close() override
    {
        File_.Reset();
        return true;
    }
    bool SetLength(uint64_t length) override
    {
        if (File_.IsValid() && ftruncate(File_.Get(), off_t(length)) == 0)
            return true;
        // EBADF when closed, so LastError_ still names a reason after a failure on a closed file.
        LastError_ = File_.IsValid() ? errno : EBADF;
        return false;
    }

private:
    // At the position (offset -1) or at `offset` (pwrite). A write that takes no byte means a
    // full disk.
    bool WriteFrom(int64_t offset, const void* source, int64_t count) override
    {
        const uint8_t* in = static_cast<const uint8_t*>(source);
        while (count > 0) {
            size_t piece = size_t(count < PieceSize ? count : PieceSize);
            // pwrite leaves the file position alone, so the positioned form advances `offset`
            // itself below while the plain form relies on write moving the position.
            ssize_t done = !File_.IsValid() ? -1
                           : offset < 0     ? write(File_.Get(), in, piece)
                                            : pwrite(File_.Get(), in, piece, off_t(offset));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                // Zero bytes taken sets ENOSPC, since write reports no errno in that case.
                LastError_ = !File_.IsValid() ? EBADF : done < 0 ? errno : ENOSPC;
                return false;
            }
            in += done;
            count -= int64_t(done);
            if (offset >= 0)
                offset += done;
        }
        return true;
    }

    OwnedDescriptor File_;
};

// True only for "." and ".."; names such as ".config" are kept.
bool IsDotEntry(const char* name)
{
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

// The second parameter is ignored (no share modes). fstat rejects folders, which open would accept
// with O_RDONLY, and supplies the size handed to AsyncReadFile.
std::unique_ptr<FileHandle> FileSystem::OpenRead(const xString& path, bool)
{
    OwnedDescriptor fd(open(NativePath(path).CStr(), O_RDONLY | O_CLOEXEC));
    struct stat status;
    if (!fd.IsValid() || fstat(fd.Get(), &status) != 0 || S_ISDIR(status.st_mode))
        return nullptr;
    // Release only here, so every failure path above closes the descriptor.
    return std::make_unique<AsyncReadFile>(std::make_unique<PreadReadSource>(fd.Release()), int64_t(status.st_size));
}

std::unique_ptr<FileHandle> FileSystem::OpenWrite(const xString& path, bool append, uint32_t)
{
    // No O_APPEND: appending means seeking to the end once, so a later Seek still moves where
    // writes land.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? 0 : O_TRUNC);
    // 0666 is narrowed by the process umask.
    int fd = open(NativePath(path).CStr(), flags, 0666);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<SyncWriteFile> handle(new SyncWriteFile(fd));
    // On a failed seek the handle's destructor closes the descriptor.
    if (append && !handle->SeekFromEnd(0))
        return nullptr;
    return handle;
}

std::unique_ptr<FileHandle> FileSystem::CreateFileAnew(const xString& path, uint32_t)
{
    xNarrowString native = NativePath(path);
    struct stat status;
    // lstat, so a link at the path is unlinked itself, never its target; a folder there makes the
    // call fail.
    if (lstat(native.CStr(), &status) == 0 && (S_ISDIR(status.st_mode) || unlink(native.CStr()) != 0))
        return nullptr;
    // O_EXCL with O_NOFOLLOW: if anything, a link included, reappears between unlink and open,
    // open fails instead of writing through it.
    int fd = open(native.CStr(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    return std::make_unique<SyncWriteFile>(fd);
}

FileInfo FileSystem::GetFileInfo(const xString& path)
{
    struct stat status;
    // stat follows links, so a link reports its target; an empty or missing path gives a default
    // FileInfo.
    if (path.IsEmpty() || stat(NativePath(path).CStr(), &status) != 0)
        return FileInfo();
    return ToFileInfo(status);
}

bool FileSystem::DeleteFile(const xString& path)
{
    struct stat status;
    xNarrowString native = NativePath(path);
    // lstat, so a link is removed itself and never its target; folders are refused.
    if (lstat(native.CStr(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    return unlink(native.CStr()) == 0;
}

// Like MoveFileW: an existing destination makes the move fail; a file may change volume.
bool FileSystem::MoveFile(const xString& destination, const xString& source)
{
    xNarrowString from = NativePath(source);
    xNarrowString to = NativePath(destination);
    struct stat status;
    // An existing destination, even a dangling link, fails the move; after the second lstat
    // `status` describes the source, which the EXDEV check below relies on.
    if (lstat(to.CStr(), &status) == 0 || lstat(from.CStr(), &status) != 0)
        return false;
    if (rename(from.CStr(), to.CStr()) == 0)
        return true;
    // EXDEV means another file system: files fall back to copy then delete, folders fail.
    if (errno != EXDEV || S_ISDIR(status.st_mode))
        return false;
    return CopyFile(destination, source) && DeleteFile(source);
}

bool FileSystem::ReplaceFile(const xString& destination, const xString& source)
{
    xNarrowString from = NativePath(source);
    OwnedDescriptor fd(open(from.CStr(), O_RDONLY | O_CLOEXEC));
    // fsync before the rename, so the new name never points at bytes still held only in the cache.
    if (!fd.IsValid() || fsync(fd.Get()) != 0)
        return false;
    fd.Reset();
    // rename replaces an existing destination in one step; the descriptor is already closed.
    return rename(from.CStr(), NativePath(destination).CStr()) == 0;
}

xNarrowString LastFileErrorText()
{
    // Reads errno, so it must run right after the failing call, before anything else changes
    // errno.
    return xNarrowString(std::strerror(errno));
}

bool FileSystem::SetReadOnly(const xString& path, bool readOnly)
{
    xNarrowString native = NativePath(path);
    struct stat status;
    if (stat(native.CStr(), &status) != 0)
        return false;
    // Keeps the permission, set-id and sticky bits; making read-only clears all three write bits,
    // undoing it restores only the owner's. E.g. 0664 becomes 0444, then 0644.
    mode_t mode = status.st_mode & 07777;
    mode = readOnly ? mode_t(mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : mode_t(mode | S_IWUSR);
    return chmod(native.CStr(), mode) == 0;
}

bool FileSystem::SetModifiedTime(const xString& path, xDateTime time)
{
    xNarrowString native = NativePath(path);
    struct stat status;
    if (stat(native.CStr(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    // E.g. 5 ticks before the epoch: sinceEpoch -5, seconds 0 by truncation, nanoseconds -500,
    // normalized below to -1 s and 999,999,500 ns.
    int64_t sinceEpoch = time - TicksAt1970;
    timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT keeps the access time as it is.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(sinceEpoch / 10000000);
    times[1].tv_nsec = long(sinceEpoch % 10000000) * 100;
    if (times[1].tv_nsec < 0) {
        times[1].tv_sec -= 1;
        times[1].tv_nsec += 1000000000;
    }
    return utimensat(AT_FDCWD, native.CStr(), times, 0) == 0;
}

bool FileSystem::CreateDirectory(const xString& path)
{
    xNarrowString native = Utf16ToUtf8(ToSystemDirectoryPath(path));
    if (native.IsEmpty())
        return false;
    // 0777 is narrowed by the umask.
    if (mkdir(native.CStr(), 0777) == 0)
        return true;
    // EEXIST counts as success only when a folder, not a file, holds the name.
    return errno == EEXIST && DirectoryExists(path);
}

bool FileSystem::RemoveDirectory(const xString& path)
{
    xNarrowString native = Utf16ToUtf8(ToSystemDirectoryPath(path));
    if (native.IsEmpty())
        return false;
    // rmdir's result is ignored: success is judged by the folder being gone, so a folder already
    // missing counts as removed and a non-empty one gives false.
    rmdir(native.CStr());
    return !DirectoryExists(path);
}

// Symbolic links are reported as files (by lstat), so walks never follow them out of the tree.
bool FileSystem::EnumerateDirectoryWithInfo(const xString& path, const InfoVisitor& visitor)
{
    xString prefix = ForwardDirectoryPath(path);
    // An empty prefix enumerates the current directory; reported paths are prefix plus name, so
    // they stay relative too.
    xNarrowString native = prefix.IsEmpty() ? xNarrowString(".") : Utf16ToUtf8(prefix);
    OwnedDir dir(opendir(native.CStr()));
    if (!dir.Get())
        return false;
    while (dirent* entry = readdir(dir.Get())) {
        if (IsDotEntry(entry->d_name))
            continue;
        xString name = Utf8ToUtf16(xNarrowString(entry->d_name));
        struct stat status;
        xNarrowString full = Utf16ToUtf8(prefix + name);
        if (lstat(full.CStr(), &status) != 0)
            continue;  // removed meanwhile
        FileInfo info = ToFileInfo(status);
        // A link is never a folder here, even to one; its Size and IsSpecial come from the target
        // when that resolves, while a dangling link gets size 0 and is not special.
        if (S_ISLNK(status.st_mode)) {
            struct stat target;
            bool resolved = stat(full.CStr(), &target) == 0;
            info.IsFolder = false;
            info.IsLink = true;
            info.IsSpecial = resolved && !S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode);
            info.Size = resolved && !S_ISDIR(target.st_mode) ? uint64_t(target.st_size) : 0;
        }
        visitor(prefix + name, info);
    }
    return true;
}

bool FileSystem::IsLink(const xString& path)
{
    xString system = ToSystemFilePath(path);
    // A lone "/" is kept; only trailing slashes after a name are dropped.
    while (system.Length() > 1 && system[system.Length() - 1] == u'/')
        system = system.Substring(0, system.Length() - 1);  // "link/" would name the target
    struct stat status;
    return !system.IsEmpty() && lstat(Utf16ToUtf8(system).CStr(), &status) == 0 && S_ISLNK(status.st_mode);
}

bool FileSystem::EnumerateDirectory(const xString& path, const EntryVisitor& visitor)
{
    // Passes on only the folder flag, so links to folders appear as files here too.
    return EnumerateDirectoryWithInfo(path, [&](const xString& entry, const FileInfo& info) {
        visitor(entry, info.IsFolder);
    });
}

// An exact spelling that exists returns its own name; otherwise the folder is scanned for a name
// equal apart from letter case, the first in readdir's order winning; none gives an empty string.
xString QueryStoredName(const xString& systemPath)
{
    xNarrowString native = Utf16ToUtf8(systemPath);
    uint32_t slash = systemPath.FindLast(u'/');
    xString name = slash == xString::NotFound ? systemPath : systemPath.Substring(slash + 1);
    struct stat status;
    if (lstat(native.CStr(), &status) == 0)
        return name;
    xString folder = slash == xString::NotFound ? xString() : systemPath.Substring(0, slash + 1);
    xString stored;
    GetFileSystem().EnumerateDirectory(folder, [&](const xString& entry, bool) {
        xString candidate = entry.Substring(entry.FindLast(u'/') + 1);
        if (stored.IsEmpty() && candidate.CompareNoCase(name) == 0)
            stored = candidate;
    });
    return stored;
}

xString QueryModulePath()
{
    char buffer[4096];
    // Leaves one byte for the terminating zero that readlink does not write; failure gives an
    // empty path.
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return xString();
    buffer[length] = 0;
    return Utf8ToUtf16(xNarrowString(buffer));
}

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
xString QueryAppDataFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && dataHome[0] == '/')
        return Utf8ToUtf16(xNarrowString(dataHome));
    const char* home = std::getenv("HOME");
    // HOME unset or not absolute falls back to the user's passwd entry; neither gives an empty
    // folder.
    if (!home || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!home)
        return xString();
    return Utf8ToUtf16(xNarrowString(home) + "/.local/share");
}

// Reads no version here and reports false every time.
bool ReadExecutableVersion(const xString& /*path*/, uint32_t& /*version*/)
{
    return false;
}

void ReadLauncherVersion()
{
    // The version comes from build-time macros instead of a file.
    StoreLauncherVersion(KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH,
                         KORVANE_VERSION_TWEAK);
}
