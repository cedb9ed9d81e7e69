// Client folder files over Win32: each folder on the way is opened without following a reparse
// point (symbolic link or junction) and refused when it is one; the handles stay open without
// delete sharing while the file is written, so no folder can be swapped for a link meanwhile.
#include <windows.h>

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Reinterprets the UTF-16 units as wchar_t, which is 16 bits on Windows. Length supplies the
// count, so no terminator is needed.
std::wstring WideCopy(const xString& text)
{
    return std::wstring(reinterpret_cast<const wchar_t*>(text.Begin()), text.Length());
}

std::wstring SystemPath(const xString& path)
{
    return WideCopy(GetFileSystem().ToSystemFilePath(path));
}

using Handle = KernelHandle;

// The path the system resolved for an open folder ("" when it cannot say).
std::wstring FinalPath(HANDLE folder)
{
    // A resolved name too long for the buffer makes the call return the size it needs, which is at
    // least 1024. It then gives "", like a failed call.
    wchar_t buffer[1024];
    DWORD length = GetFinalPathNameByHandleW(folder, buffer, 1024, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return length == 0 || length >= 1024 ? std::wstring() : std::wstring(buffer, length);
}

Handle OpenFolder(const std::wstring& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder, and FILE_FLAG_OPEN_REPARSE_POINT
    // opens a link itself instead of its target. Leaving out delete sharing keeps the folder from
    // being deleted or renamed while the handle is open.
    return Handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opens (creating when missing) one real folder below `parentFinal` (the resolved path of the
// folder before it) and holds it; an invalid handle with `error` set when it is a reparse point,
// resolves anywhere else than below its parent, is not a folder, or cannot be made.
Handle HoldRealFolder(const std::wstring& path, const std::wstring& parentFinal, const std::wstring& name,
                      DWORD& error)
{
    // An existing folder is accepted here; the attribute checks below catch an existing link or
    // file at that name.
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        error = GetLastError();
        return Handle();
    }
    Handle folder = OpenFolder(path);
    if (!folder.IsValid()) {
        error = GetLastError();
        return Handle();
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder.Get(), &info)) {
        error = GetLastError();
        return Handle();
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // ERROR_CANT_ACCESS_FILE is reused to mean "a link", and DiskProblemText turns it into its
        // link message.
        error = ERROR_CANT_ACCESS_FILE;
        return Handle();
    }
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        error = ERROR_DIRECTORY;
        return Handle();
    }
    // A link the attributes do not show (a POSIX symbolic link seen through Wine) still
    // resolves somewhere else.
    std::wstring final = FinalPath(folder.Get());
    // The folder must resolve to exactly its parent's resolved path plus a backslash and its own
    // name, compared case-insensitively. The check is skipped when either resolved path is
    // unknown.
    std::wstring expected = parentFinal + L"\\" + name;
    if (!parentFinal.empty() && !final.empty() &&
        CompareStringOrdinal(final.c_str(), int(final.size()), expected.c_str(), int(expected.size()), TRUE) != CSTR_EQUAL) {
        error = ERROR_CANT_ACCESS_FILE;
        return Handle();
    }
    return folder;
}

class WindowsClientTempFile : public ClientTempFile
{
public:
    WindowsClientTempFile(std::vector<Handle> folders, HANDLE file, std::wstring temporary, std::wstring target)
        : Folders_(std::move(folders)), File_(file), Temporary_(std::move(temporary)), Target_(std::move(target))
    {
    }
    ~WindowsClientTempFile() override { Discard(); }

    bool Write(const void* data, size_t size) override
    {
        const char* bytes = static_cast<const char*>(data);
        while (size > 0) {
            // WriteFile takes a 32-bit count, so large buffers go in pieces of at most 0x40000000
            // bytes.
            DWORD piece = size > 0x40000000u ? 0x40000000u : DWORD(size);
            DWORD written = 0;
            if (!WriteFile(File_.Get(), bytes, piece, &written, nullptr) || written != piece) {
                Problem_ = DiskProblemText(int(GetLastError()));
                return false;
            }
            bytes += piece;
            size -= piece;
        }
        return true;
    }

    bool Commit() override
    {
        if (!File_.IsValid())
            return false;
        // The temporary was opened without sharing, so it must be closed before MoveFileExW can
        // move it.
        File_.Reset();
        // Replaces whatever the target is (a link included) without following it; a scanner
        // that holds the old file for a moment gets a few more chances.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (attempt)
                Sleep(200);
            if (MoveFileExW(Temporary_.c_str(), Target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
                Committed_ = true;
                return true;
            }
            // A read-only target refuses replacement with access denied, so its attributes are
            // cleared before the next attempt.
            if (GetLastError() == ERROR_ACCESS_DENIED)
                SetFileAttributesW(Target_.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
        Problem_ = DiskProblemText(int(GetLastError()));
        Discard();
        return false;
    }

    // Closing the unshared handle first lets DeleteFileW remove the temporary. Clearing Temporary_
    // makes a second call, from the destructor, delete nothing.
    void Discard() override
    {
        File_.Reset();
        if (!Committed_ && !Temporary_.empty()) {
            DeleteFileW(Temporary_.c_str());
            Temporary_.clear();
        }
    }

private:
    std::vector<Handle> Folders_;  // held so that no folder on the way changes while writing
    Handle File_;
    std::wstring Temporary_;
    std::wstring Target_;
    bool Committed_ = false;
};

// Prefix and suffix may not overlap: prefix "x." with suffix ".tmp" matches "x.1.tmp" but not
// "x.tmp".
bool Matches(const std::wstring& name, const std::wstring& prefix, const std::wstring& suffix)
{
    return name.size() >= prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

uint32_t RemoveBelow(const std::wstring& folder, const std::wstring& prefix, const std::wstring& suffix,
                     bool recursive, const std::wstring& except)
{
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    std::vector<std::wstring> files, folders;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // Symbolic links and junctions are never entered or removed, whether they point to files
        // or folders.
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            folders.push_back(name);
        else if (Matches(name, prefix, suffix) && name != except)
            files.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    uint32_t removed = 0;
    for (const std::wstring& name : files) {
        std::wstring path = folder + L"\\" + name;
        // A read-only file would refuse deletion, so its attributes are cleared first.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        removed += DeleteFileW(path.c_str()) ? 1 : 0;
    }
    // Subfolders are searched by path with the same prefix, suffix and excepted name, and their
    // counts are added.
    if (recursive)
        for (const std::wstring& name : folders)
            removed += RemoveBelow(folder + L"\\" + name, prefix, suffix, recursive, except);
    return removed;
}

std::wstring WithoutTrailingSeparator(std::wstring path)
{
    // Stops at three characters so a drive root such as "C:\" keeps its separator.
    while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/'))
        path.pop_back();
    return path;
}

}  // namespace

std::unique_ptr<ClientTempFile> CreateClientTempFile(const xString& root, const xString& name, const xString& suffix,
                                                     const char*& problem)
{
    // Trailing separators are trimmed so each part can be appended as a backslash plus its name.
    std::wstring folder = WithoutTrailingSeparator(SystemPath(root));
    std::wstring relative = WideCopy(name);
    std::vector<std::wstring> parts;
    // Splits on either slash and drops empty pieces, so "a//b\c" gives a, b and c.
    for (size_t start = 0; start <= relative.size();) {
        size_t end = relative.find_first_of(L"/\\", start);
        if (end == std::wstring::npos)
            end = relative.size();
        if (end > start)
            parts.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    if (parts.empty()) {
        problem = "the name is empty";
        return nullptr;
    }
    std::vector<Handle> held;
    // The root may itself be a link. Only its resolved path is taken as the base for checking the
    // folders below. When it cannot be opened, the base stays empty and the resolve check is
    // skipped for every deeper folder.
    Handle top = OpenFolder(folder);
    std::wstring parentFinal = top.IsValid() ? FinalPath(top.Get()) : std::wstring();
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        folder += L"\\" + parts[i];
        DWORD error = 0;
        Handle handle = HoldRealFolder(folder, parentFinal, parts[i], error);
        if (!handle.IsValid()) {
            problem = DiskProblemText(int(error));
            return nullptr;
        }
        parentFinal = parentFinal.empty() ? std::wstring() : FinalPath(handle.Get());
        // Every folder's handle is kept, not only the deepest, until the file object commits or
        // discards.
        held.push_back(std::move(handle));
    }
    std::wstring target = folder + L"\\" + parts.back();
    std::wstring temporary = target + WideCopy(suffix);
    // Share mode 0 keeps other openers out while the file is written. CREATE_ALWAYS truncates a
    // leftover temporary, and FILE_FLAG_OPEN_REPARSE_POINT overwrites a link at that name instead
    // of its target.
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        problem = DiskProblemText(int(GetLastError()));
        return nullptr;
    }
    return std::make_unique<WindowsClientTempFile>(std::move(held), file, temporary, target);
}

uint32_t RemoveTemporaryFiles(const xString& folder, const xString& prefix, const xString& suffix, bool recursive,
                              const xString& except)
{
    return RemoveBelow(WithoutTrailingSeparator(SystemPath(folder)), WideCopy(prefix), WideCopy(suffix), recursive,
                       WideCopy(except));
}

bool ReadFileInPieces(const xString& path, uint64_t fileSize, uint64_t start, uint64_t length, size_t piece,
                      const std::function<bool(const uint8_t* data, size_t size)>& use)
{
    // Write and delete sharing let the file be read while other handles hold it.
    Handle file(CreateFileW(SystemPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!file.IsValid() || !GetFileInformationByHandle(file.Get(), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    uint64_t size = (uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // With kAnyFileSize only the range is checked, without overflowing start + length. Otherwise
    // the size must match exactly.
    if (fileSize == kAnyFileSize ? start > size || length > size - start : size != fileSize || start + length > size)
        return false;
    // One buffer per call, no larger than the bytes to read. Not a thread-local buffer kept between
    // files: with MinGW's thread-local storage a thread-local object's destructor can run after the
    // ending thread's storage is freed, and the checking threads then fault as they end.
    const size_t bufferSize = size_t(length < piece ? (length == 0 ? 1 : length) : piece);
    // A zero length still allocates one byte so new[] gets a size; the loop then does not run.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[bufferSize]);
    // Each ReadFile gets its offset through OVERLAPPED on a synchronous handle, so it waits and
    // reads at `offset`: length 10 with piece 4 reads 4, then 4, then 2.
    for (uint64_t offset = start, end = start + length; offset < end;) {
        DWORD want = DWORD(end - offset < piece ? end - offset : piece);
        DWORD got = 0;
        OVERLAPPED at = {};
        at.Offset = DWORD(offset);
        at.OffsetHigh = DWORD(offset >> 32);
        // A zero-byte read means the file ended before `end`, and the whole read fails.
        if (!ReadFile(file.Get(), buffer.get(), want, &got, &at) || got == 0)
            return false;
        if (!use(buffer.get(), got))
            return false;
        offset += got;
    }
    return true;
}

uint64_t FreeDiskBytes(const xString& folder)
{
    ULARGE_INTEGER available;
    // Returns UINT64_MAX when the query fails, so any comparison with a needed size passes.
    // `available` counts the bytes free to the calling user.
    if (!GetDiskFreeSpaceExW(SystemPath(folder).c_str(), &available, nullptr, nullptr))
        return UINT64_MAX;
    return available.QuadPart;
}

bool OnSameDisk(const xString& a, const xString& b)
{
    wchar_t first[MAX_PATH + 1], second[MAX_PATH + 1];
    // The two paths' volume mount points are compared case-insensitively; the result is false when
    // either cannot be resolved.
    if (!GetVolumePathNameW(SystemPath(a).c_str(), first, MAX_PATH + 1) ||
        !GetVolumePathNameW(SystemPath(b).c_str(), second, MAX_PATH + 1))
        return false;
    return CompareStringOrdinal(first, -1, second, -1, TRUE) == CSTR_EQUAL;
}

const char* DiskProblemText(int systemError)
{
    // Cast to DWORD because Win32 error codes arrive through the shared int parameter.
    switch (DWORD(systemError)) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return "no space left on the disk";
    case ERROR_FILE_TOO_LARGE: return "the file is larger than this disk allows";
    case ERROR_WRITE_PROTECT: return "the disk is read-only";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return "access denied";
    case ERROR_CANT_ACCESS_FILE: return "a folder on the way is a link (links inside the client folder are not followed)";
    case ERROR_DIRECTORY: return "a folder on the way is not a folder";
    case ERROR_FILENAME_EXCED_RANGE: return "the path is too long";
    default: return "the system refused the write";
    }
}
