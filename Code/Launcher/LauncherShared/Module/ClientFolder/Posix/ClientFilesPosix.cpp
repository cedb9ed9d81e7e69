// Client folder files over POSIX: folders are walked with openat(O_NOFOLLOW | O_DIRECTORY) from
// the client folder down, so a link on the way fails the open instead of being followed; the
// file is created and renamed relative to its folder's descriptor.
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

std::string Narrow(const xString& text)
{
    xNarrowString narrow = Utf16ToUtf8(text);
    return std::string(narrow.Begin(), narrow.End());
}

// Splits on '/' and drops empty pieces. "a//b/" gives {"a", "b"}, and "" or "/" gives nothing. The
// loop runs until start passes the size, so the last piece is taken.
std::vector<std::string> SplitPath(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// Owns one file descriptor, where -1 means none. Reset closes the held descriptor before taking
// another. Release hands it over without closing it.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : Fd_(fd) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return Fd_; }
    void Reset(int fd)
    {
        if (Fd_ >= 0)
            close(Fd_);
        Fd_ = fd;
    }
    int Release()
    {
        int fd = Fd_;
        Fd_ = -1;
        return fd;
    }

private:
    int Fd_;
};

// Opens a folder below `parent` without following a link; creates it when missing.
int OpenRealFolder(int parent, const std::string& name, bool create, int& error)
{
    int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder is created only when it is missing and create is set. With create false, a missing
    // folder fails with ENOENT.
    if (fd < 0 && errno == ENOENT && create) {
        // EEXIST is accepted because the folder may appear between the failed open and mkdirat.
        // The second openat still refuses a link.
        if (mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) {
            error = errno;
            return -1;
        }
        fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        error = errno;
        // O_NOFOLLOW with O_DIRECTORY reports a link to a folder as "not a folder".
        struct stat info;
        if (fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode))
            error = ELOOP;
    }
    return fd;
}

class PosixClientTempFile : public ClientTempFile
{
public:
    // Takes ownership of both descriptors. The temporary and target names are relative to
    // `folder`, not full paths.
    PosixClientTempFile(int folder, int file, std::string temporary, std::string target)
        : Folder_(folder), File_(file), Temporary_(std::move(temporary)), Target_(std::move(target))
    {
    }
    ~PosixClientTempFile() override { Discard(); }

    bool Write(const void* data, size_t size) override
    {
        const char* bytes = static_cast<const char*>(data);
        // Loops because write may store fewer bytes than asked. EINTR retries. A zero-byte write
        // sets no errno, so it is reported as ENOSPC.
        while (size > 0) {
            ssize_t written = write(File_.Get(), bytes, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                Problem_ = DiskProblemText(written < 0 ? errno : ENOSPC);
                return false;
            }
            bytes += written;
            size -= size_t(written);
        }
        return true;
    }

    bool Commit() override
    {
        if (File_.Get() < 0)
            return false;
        // Closing before the rename catches write errors that close itself reports. Release leaves
        // File_ at -1, so Discard does not close the descriptor again.
        if (close(File_.Release()) != 0) {
            Problem_ = DiskProblemText(errno);
            Discard();
            return false;
        }
        // The rename replaces whatever the target is (a link included) without following it.
        if (renameat(Folder_.Get(), Temporary_.c_str(), Folder_.Get(), Target_.c_str()) != 0) {
            Problem_ = DiskProblemText(errno);
            Discard();
            return false;
        }
        // Once set, Discard (which the destructor runs again) leaves the renamed file in place.
        Committed_ = true;
        return true;
    }

    // Can run more than once, first from a failed Commit and then from the destructor. Clearing
    // Temporary_ makes later calls only reset File_.
    void Discard() override
    {
        File_.Reset(-1);
        if (!Committed_ && !Temporary_.empty()) {
            unlinkat(Folder_.Get(), Temporary_.c_str(), 0);
            Temporary_.clear();
        }
    }

private:
    Descriptor Folder_;
    Descriptor File_;
    std::string Temporary_;
    std::string Target_;
    bool Committed_ = false;
};

uint32_t RemoveBelow(int folder, const std::string& prefix, const std::string& suffix, bool recursive,
                     const std::string& except)
{
    // Lists through a duplicate descriptor, because closedir closes the one given to fdopendir,
    // and `folder` must stay open for fstatat, unlinkat and the caller.
    int listing = dup(folder);
    DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
    if (!dir) {
        if (listing >= 0)
            close(listing);
        return 0;
    }
    std::vector<std::string> files, folders;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        // Entries are examined without following links. A link is neither S_ISDIR nor S_ISREG
        // here, so it is never entered or removed.
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // A file matches when its name starts with prefix and ends with suffix and the two do not
        // overlap. With prefix "x." and suffix ".tmp", "x.1.tmp" matches but "x.tmp" does not,
        // because it is shorter than both together.
        if (S_ISDIR(info.st_mode))
            folders.push_back(name);
        else if (S_ISREG(info.st_mode) && name != except && name.size() >= prefix.size() + suffix.size() &&
                 name.compare(0, prefix.size(), prefix) == 0 &&
                 name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(name);
    }
    // Unlinking starts only after the listing is closed, so no name is removed while readdir is
    // still walking the folder.
    closedir(dir);
    uint32_t removed = 0;
    for (const std::string& name : files)
        removed += unlinkat(folder, name.c_str(), 0) == 0 ? 1 : 0;
    if (recursive) {
        for (const std::string& name : folders) {
            int error = 0;
            // Subfolders are reopened without following links and without creating anything, so a
            // folder swapped for a link after the listing fails to open and is skipped.
            Descriptor sub(OpenRealFolder(folder, name, false, error));
            if (sub.Get() >= 0)
                removed += RemoveBelow(sub.Get(), prefix, suffix, recursive, except);
        }
    }
    return removed;
}

}  // namespace

std::unique_ptr<ClientTempFile> CreateClientTempFile(const xString& root, const xString& name, const xString& suffix,
                                                     const char*& problem)
{
    // The root is opened normally, so links in its own path are followed. Only the parts of `name`
    // below it are walked with O_NOFOLLOW.
    Descriptor folder(open(Narrow(root).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Get() < 0) {
        problem = DiskProblemText(errno);
        return nullptr;
    }
    std::vector<std::string> parts = SplitPath(Narrow(name));
    if (parts.empty()) {
        problem = "the name is empty";
        return nullptr;
    }
    // Every part except the last is a folder and is created when missing. Each opened folder
    // replaces the previous descriptor, so "data/pak/a.bin" opens data, then pak, and ends holding
    // only pak with target "a.bin".
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        int error = 0;
        int next = OpenRealFolder(folder.Get(), parts[i], true, error);
        if (next < 0) {
            problem = DiskProblemText(error);
            return nullptr;
        }
        folder.Reset(next);
    }
    std::string target = parts.back();
    std::string temporary = target + Narrow(suffix);
    // O_NOFOLLOW refuses a link at the temporary name, and O_TRUNC empties a temporary left over
    // from an earlier run.
    int file = openat(folder.Get(), temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) {
        problem = DiskProblemText(errno);
        return nullptr;
    }
    // The deepest folder's descriptor moves into the file object, which removes or renames the
    // file relative to that folder.
    return std::make_unique<PosixClientTempFile>(folder.Release(), file, temporary, target);
}

uint32_t RemoveTemporaryFiles(const xString& folder, const xString& prefix, const xString& suffix, bool recursive,
                              const xString& except)
{
    // A root that cannot be opened counts as nothing removed.
    Descriptor root(open(Narrow(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0)
        return 0;
    return RemoveBelow(root.Get(), Narrow(prefix), Narrow(suffix), recursive, Narrow(except));
}

bool ReadFileInPieces(const xString& path, uint64_t fileSize, uint64_t start, uint64_t length, size_t piece,
                      const std::function<bool(const uint8_t* data, size_t size)>& use)
{
    Descriptor file(open(Narrow(path).c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info;
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    uint64_t size = uint64_t(info.st_size);
    // With kAnyFileSize only the range is checked, and the check is written so start + length
    // cannot overflow. Otherwise the size must match exactly. For a 100-byte file, start 90 and
    // length 20 fail because 20 > 100 - 90.
    if (fileSize == kAnyFileSize ? start > size || length > size - start : size != fileSize || start + length > size)
        return false;
    posix_fadvise(file.Get(), off_t(start), off_t(length), POSIX_FADV_SEQUENTIAL);
    // One buffer per thread, kept between files: checking a client allocates nothing per file.
    thread_local std::vector<uint8_t> buffer;
    // The buffer only grows, so a larger piece from an earlier call keeps its buffer.
    if (buffer.size() < piece)
        buffer.resize(piece);
    for (uint64_t offset = start, end = start + length; offset < end;) {
        // Each read takes at most `piece` bytes: length 10 with piece 4 reads 4, then 4, then 2.
        size_t want = size_t(end - offset < piece ? end - offset : piece);
        ssize_t got = pread(file.Get(), buffer.data(), want, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        // A zero-byte read before `end` means the file shrank after fstat, and the whole read
        // fails.
        if (got <= 0)
            return false;
        // The callback can stop the read by returning false; the function then returns false too.
        if (!use(buffer.data(), size_t(got)))
            return false;
        offset += uint64_t(got);
    }
    return true;
}

uint64_t FreeDiskBytes(const xString& folder)
{
    struct statvfs info;
    // Returns UINT64_MAX when statvfs fails, so any comparison against a needed size passes.
    if (statvfs(Narrow(folder).c_str(), &info) != 0)
        return UINT64_MAX;
    // f_bavail counts the blocks free to unprivileged users, measured in f_frsize units.
    return uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
}

bool OnSameDisk(const xString& a, const xString& b)
{
    struct stat first, second;
    // st_dev identifies the device a path is on. The result is also false when either path cannot
    // be stat'ed.
    return stat(Narrow(a).c_str(), &first) == 0 && stat(Narrow(b).c_str(), &second) == 0 &&
           first.st_dev == second.st_dev;
}

const char* DiskProblemText(int systemError)
{
    switch (systemError) {
    case ENOSPC: return "no space left on the disk";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is larger than this disk or account allows";
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "access denied";
    case ELOOP: return "a folder on the way is a link (links inside the client folder are not followed)";
    case ENOTDIR: return "a folder on the way is not a folder";
    case EISDIR: return "a folder is in the way";
    case ENAMETOOLONG: return "the path is too long";
    default: return "the system refused the write";
    }
}
