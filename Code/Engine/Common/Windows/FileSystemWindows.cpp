// The file system layer over the Win32 file API. Share modes and the read-only attribute are
// the system's own.
#include "Engine/Common/Windows/Win32Owners.h"

#include <shlobj.h>

#include "Engine/Common/AsyncReadFile.h"
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/FileSystemPlatform.h"

#include <memory>

const char16_t SystemPathSeparator = u'\\';

namespace {

// Joins the two 32-bit halves of the FILETIME count and adds TicksAt1601, so xDateTime shares
// FILETIME's tick size; a zero FILETIME, meaning no time recorded, stays 0 instead of becoming
// TicksAt1601.
xDateTime ToDateTime(const FILETIME& time)
{
    uint64_t value = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return value == 0 ? 0 : TicksAt1601 + int64_t(value);
}

// Example: high 1 and low 5 give 4294967301, that is 1 << 32 plus 5.
uint64_t CombineSize(DWORD high, DWORD low)
{
    return (uint64_t(high) << 32) | low;
}

// Builds a FileInfo from the fields that WIN32_FILE_ATTRIBUTE_DATA and WIN32_FIND_DATAW share, so
// GetFileInfo and directory listings report entries the same way; Exists is set because only a
// found entry reaches here.
FileInfo ToFileInfo(DWORD attributes, const FILETIME& created, const FILETIME& accessed,
                    const FILETIME& modified, DWORD sizeHigh, DWORD sizeLow)
{
    FileInfo info;
    info.Exists = true;
    info.IsFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.IsReadOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    info.IsLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    info.Modified = ToDateTime(modified);
    info.Created = ToDateTime(created);
    info.Accessed = ToDateTime(accessed);
    // A folder's size is reported as all bits set, the largest uint64_t, never the system's value.
    info.Size = info.IsFolder ? ~uint64_t(0) : CombineSize(sizeHigh, sizeLow);
    return info;
}

// One overlapped read at a time on a handle opened with FILE_FLAG_OVERLAPPED.
class OverlappedReadSource final : public AsyncReadSource
{
public:
    // Manual-reset event, initially unsignalled, which each read signals when it completes; if
    // CreateEventW fails the source still exists, but every Start returns false.
    explicit OverlappedReadSource(KernelHandle file)
        : File_(std::move(file)), Event_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    // A read still in flight writes into the caller's buffer and into Overlapped_; cancelling it
    // and then waiting for it to finish keeps it from touching either after this object is gone.
    ~OverlappedReadSource() override
    {
        if (Pending_) {
            CancelIo(File_.Get());
            DWORD bytes = 0;
            GetOverlappedResult(File_.Get(), &Overlapped_, &bytes, TRUE);
        }
    }

    // Starts one read of count bytes at offset; it returns true both when the read finished at
    // once and when it is pending, and in both cases Wait must follow to collect the result.
    bool Start(void* buffer, uint64_t offset, uint32_t count) override
    {
        if (!Event_.IsValid())
            return false;
        // Overlapped_ is reused for every read, so it is cleared first; an overlapped handle has
        // no file pointer to use, so the 64-bit offset is split: 0x100000010 gives Offset 0x10 and
        // OffsetHigh 1.
        ZeroMemory(&Overlapped_, sizeof Overlapped_);
        Overlapped_.Offset = DWORD(offset);
        Overlapped_.OffsetHigh = DWORD(offset >> 32);
        Overlapped_.hEvent = Event_.Get();
        // Reset so that the signal left by the previous read cannot end the next wait early.
        ResetEvent(Event_.Get());
        // No byte count here: with an overlapped handle the count comes from GetOverlappedResult
        // in Wait.
        if (!ReadFile(File_.Get(), buffer, count, nullptr, &Overlapped_) && GetLastError() != ERROR_IO_PENDING)
            return false;
        Pending_ = true;
        return true;
    }

    // Blocks until the started read finishes; bytes gets what was transferred even on failure, and
    // reaching the end of the file is told apart from every other error.
    WaitResult Wait(uint32_t& bytes) override
    {
        DWORD transferred = 0;
        BOOL finished = GetOverlappedResult(File_.Get(), &Overlapped_, &transferred, TRUE);
        // Read at once, before any other call can overwrite the thread's last error.
        DWORD error = finished ? ERROR_SUCCESS : GetLastError();
        // Cleared on every outcome: once GetOverlappedResult has returned, nothing is left in
        // flight for the destructor to cancel.
        Pending_ = false;
        bytes = transferred;
        if (finished)
            return WaitResult::Done;
        return error == ERROR_HANDLE_EOF ? WaitResult::EndOfFile : WaitResult::Failed;
    }

private:
    KernelHandle File_;
    KernelHandle Event_;
    OVERLAPPED Overlapped_ = {};
    // True from a started read until Wait collects it; the destructor cancels only while it is
    // set.
    bool Pending_ = false;
};

// A positioned writer over a synchronous handle that can also read; reads and writes go in pieces
// of at most PieceSize bytes, and write and SetLength failures leave the system error in
// LastError_.
class SyncWriteFile final : public PositionedWriter
{
public:
    // Pieces keep each count within the DWORD that ReadFile and WriteFile take; 2621440 bytes go
    // as 1048576, 1048576 and 524288.
    static constexpr int64_t PieceSize = 1048576;

    explicit SyncWriteFile(KernelHandle file) : File_(std::move(file)) {}

    // Moving by zero from FILE_CURRENT reports the position without changing it; -1 when the
    // handle is closed or the call fails.
    int64_t Tell() override
    {
        LARGE_INTEGER position = {};
        LARGE_INTEGER zero = {};
        return File_.IsValid() && SetFilePointerEx(File_.Get(), zero, &position, FILE_CURRENT)
                   ? position.QuadPart : -1;
    }
    bool Seek(uint64_t position) override { return MovePointer(int64_t(position), FILE_BEGIN); }
    bool SeekFromEnd(int64_t offset) override { return MovePointer(offset, FILE_END); }
    // A short read at the end of the file or a failure returns false; the pieces read before it
    // are already in destination and the file pointer has moved past them. A count of 0 returns
    // true, and a negative count returns false.
    bool Read(void* destination, int64_t count) override
    {
        uint8_t* out = static_cast<uint8_t*>(destination);
        while (count > 0) {
            DWORD piece = DWORD(count < PieceSize ? count : PieceSize);
            DWORD done = 0;
            if (!File_.IsValid() || !ReadFile(File_.Get(), out, piece, &done, nullptr) || done != piece)
                return false;
            out += piece;
            count -= piece;
        }
        return count == 0;
    }
    // Releases the handle, after which Tell gives -1 and every other call fails on the invalid
    // handle.
    bool Close() override
    {
        File_.Reset();
        return true;
    }
    // Sets the file's end at length without moving the caller's position: the position is saved,
    // the end is set at length, and the pointer is put back; a failed step leaves the system error
    // in LastError_.
    bool SetLength(uint64_t length) override
    {
        LARGE_INTEGER position = {};
        LARGE_INTEGER zero = {};
        LARGE_INTEGER end;
        end.QuadPart = LONGLONG(length);
        if (File_.IsValid() && SetFilePointerEx(File_.Get(), zero, &position, FILE_CURRENT) &&
            SetFilePointerEx(File_.Get(), end, nullptr, FILE_BEGIN) && SetEndOfFile(File_.Get()) &&
            SetFilePointerEx(File_.Get(), position, nullptr, FILE_BEGIN))
            return true;
        LastError_ = int(File_.IsValid() ? GetLastError() : ERROR_INVALID_HANDLE);
        return false;
    }

private:
    // At the position (offset -1) or at `offset`: the offset in an OVERLAPPED on this synchronous
    // handle, so no shared file pointer moves.
    bool WriteFrom(int64_t offset, const void* source, int64_t count) override
    {
        const uint8_t* in = static_cast<const uint8_t*>(source);
        while (count > 0) {
            DWORD piece = DWORD(count < PieceSize ? count : PieceSize);
            OVERLAPPED at = {};
            at.Offset = DWORD(uint64_t(offset));
            at.OffsetHigh = DWORD(uint64_t(offset) >> 32);
            DWORD done = 0;
            if (!File_.IsValid()) {
                LastError_ = ERROR_INVALID_HANDLE;
                return false;
            }
            // A negative offset passes no OVERLAPPED, so the write lands at the file pointer and
            // advances it; a given offset is used as is.
            if (!WriteFile(File_.Get(), in, piece, &done, offset < 0 ? nullptr : &at) || done != piece) {
                // A write that took fewer bytes without an error means a full disk.
                LastError_ = done != piece && GetLastError() == 0 ? ERROR_DISK_FULL : int(GetLastError());
                return false;
            }
            in += piece;
            count -= piece;
            // Only an explicit offset is advanced here, because WriteFile moves the file pointer
            // itself; writing 3145728 bytes at offset 100 writes pieces at 100, 1048676 and
            // 2097252.
            if (offset >= 0)
                offset += piece;
        }
        return true;
    }

    // Shared by Seek and SeekFromEnd; it reports only whether the move worked, not the new
    // position.
    bool MovePointer(int64_t distance, DWORD method)
    {
        LARGE_INTEGER move;
        move.QuadPart = distance;
        return File_.IsValid() && SetFilePointerEx(File_.Get(), move, nullptr, method);
    }

    KernelHandle File_;
};

}  // namespace

// Opens the file for overlapped reads, which OverlappedReadSource needs, and hands AsyncReadFile
// the size taken once at opening; allowWriters lets other handles write while this one reads.
std::unique_ptr<FileHandle> FileSystem::OpenRead(const xString& path, bool allowWriters)
{
    DWORD share = FILE_SHARE_READ | (allowWriters ? FILE_SHARE_WRITE : 0);
    KernelHandle file(CreateFileW(Wide(ToSystemFilePath(path)), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr));
    LARGE_INTEGER size = {};
    // A missing file or a failed size query gives nullptr, and KernelHandle closes the handle on
    // that path.
    if (!file || !GetFileSizeEx(file.Get(), &size))
        return nullptr;
    return std::make_unique<AsyncReadFile>(std::make_unique<OverlappedReadSource>(std::move(file)), size.QuadPart);
}

// With append the file is opened or created and writing starts at its end; without it any existing
// file is truncated to empty. shareMode goes to CreateFileW unchanged.
std::unique_ptr<FileHandle> FileSystem::OpenWrite(const xString& path, bool append, uint32_t shareMode)
{
    KernelHandle file(CreateFileW(Wide(ToSystemFilePath(path)), GENERIC_WRITE, shareMode, nullptr,
                                  append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return nullptr;
    std::unique_ptr<SyncWriteFile> handle(new SyncWriteFile(std::move(file)));
    // Seeking to the end once puts writes at the file pointer after the existing content; a failed
    // seek drops the handle and returns nullptr.
    if (append && !handle->SeekFromEnd(0))
        return nullptr;
    return handle;
}

std::unique_ptr<FileHandle> FileSystem::CreateFileAnew(const xString& path, uint32_t shareMode)
{
    const xString system = ToSystemFilePath(path);
    // DeleteFileW removes a symbolic link itself; CREATE_NEW then refuses whatever still stands
    // there (a link that could not go, or a file made meanwhile).
    DeleteFileW(Wide(system));
    KernelHandle file(CreateFileW(Wide(system), GENERIC_WRITE, shareMode, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return nullptr;
    return std::make_unique<SyncWriteFile>(std::move(file));
}

// An empty path or any failure, such as a missing entry or denied access, gives a
// default-constructed FileInfo rather than an error.
FileInfo FileSystem::GetFileInfo(const xString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path.IsEmpty() || !GetFileAttributesExW(Wide(ToSystemFilePath(path)), GetFileExInfoStandard, &data))
        return FileInfo();
    return ToFileInfo(data.dwFileAttributes, data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime,
                      data.nFileSizeHigh, data.nFileSizeLow);
}

bool FileSystem::DeleteFile(const xString& path)
{
    return DeleteFileW(Wide(ToSystemFilePath(path))) != FALSE;
}

// Takes the destination first, the reverse of MoveFileW's order; an existing destination makes
// MoveFileW fail, and ReplaceFile covers that case.
bool FileSystem::MoveFile(const xString& destination, const xString& source)
{
    return MoveFileW(Wide(ToSystemFilePath(source)), Wide(ToSystemFilePath(destination))) != FALSE;
}

bool FileSystem::ReplaceFile(const xString& destination, const xString& source)
{
    // Overwrites an existing destination and returns only once the move has been written through
    // to disk.
    return MoveFileExW(Wide(ToSystemFilePath(source)), Wide(ToSystemFilePath(destination)),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Reads the thread's last error, so it must be called right after the failing call, before
// anything else can overwrite it; it gives text such as "error 2".
xNarrowString LastFileErrorText()
{
    return xNarrowString::Printf("error %lu", static_cast<unsigned long>(GetLastError()));
}

bool FileSystem::SetReadOnly(const xString& path, bool readOnly)
{
    return SetFileAttributesW(Wide(ToSystemFilePath(path)),
                              readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

// The inverse of ToDateTime: time minus TicksAt1601 is split into FILETIME halves, and earlier
// times cannot be expressed, so they return false; the null creation and access arguments leave
// those two times unchanged.
bool FileSystem::SetModifiedTime(const xString& path, xDateTime time)
{
    if (time < TicksAt1601)
        return false;
    // Opened only to write attributes and sharing read, write and delete, so this handle does not
    // stop others from using the file meanwhile.
    KernelHandle file(CreateFileW(Wide(ToSystemFilePath(path)), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid())
        return false;
    uint64_t value = uint64_t(time - TicksAt1601);
    FILETIME fileTime;
    fileTime.dwLowDateTime = DWORD(value);
    fileTime.dwHighDateTime = DWORD(value >> 32);
    return SetFileTime(file.Get(), nullptr, nullptr, &fileTime) != FALSE;
}

// Creates one level only, so a missing parent fails with an error other than already-exists and
// gives false.
bool FileSystem::CreateDirectory(const xString& path)
{
    if (CreateDirectoryW(Wide(ToSystemDirectoryPath(path)), nullptr))
        return true;
    // "Already exists" is success only when what exists is a folder.
    return GetLastError() == ERROR_ALREADY_EXISTS && DirectoryExists(path);
}

// RemoveDirectoryW's result is not used: success means no folder stands at path afterwards, so an
// absent folder counts as removed while a non-empty one, which stays, gives false.
bool FileSystem::RemoveDirectory(const xString& path)
{
    xString folder = ToSystemDirectoryPath(path);
    if (folder.IsEmpty())
        return false;
    RemoveDirectoryW(Wide(folder));
    return !DirectoryExists(path);
}

// Lists one folder's entries without descending into subfolders, passing visitor the forward-slash
// prefix plus the name; false only when the listing cannot start, for example for a missing
// folder.
bool FileSystem::EnumerateDirectoryWithInfo(const xString& path, const InfoVisitor& visitor)
{
    // The pattern *.* matches every name, including names without a dot.
    xString pattern = ToSystemDirectoryPath(path) + u"*.*";
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(Wide(pattern), &data));
    if (!find.IsValid())
        return false;
    xString prefix = ForwardDirectoryPath(path);
    do {
        xString name = FromWide(data.cFileName);
        // The folder itself and its parent are skipped so that walks do not loop back.
        if (name == xString(u".") || name == xString(u".."))
            continue;
        FileInfo info = ToFileInfo(data.dwFileAttributes, data.ftCreationTime, data.ftLastAccessTime,
                                   data.ftLastWriteTime, data.nFileSizeHigh, data.nFileSizeLow);
        // A junction or directory link is listed as a folder by the system: walks must not enter it.
        if (info.IsLink && info.IsFolder) {
            info.IsFolder = false;
            info.Size = 0;
        }
        visitor(prefix + name, info);
    } while (FindNextFileW(find.Get(), &data));
    return true;
}

bool FileSystem::IsLink(const xString& path)
{
    xString system = ToSystemFilePath(path);
    while (system.Length() > 1 && (system[system.Length() - 1] == u'\\' || system[system.Length() - 1] == u'/'))
        system = system.Substring(0, system.Length() - 1);
    const DWORD attributes = system.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(Wide(system));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Links to folders already arrive as files from EnumerateDirectoryWithInfo, so the folder flag
// passed on here never sends a walk into them.
bool FileSystem::EnumerateDirectory(const xString& path, const EntryVisitor& visitor)
{
    return EnumerateDirectoryWithInfo(path, [&](const xString& entry, const FileInfo& info) {
        visitor(entry, info.IsFolder);
    });
}

// FindFirstFileW gives the last part's name as the file system stores it; the result is empty when
// nothing matches.
xString QueryStoredName(const xString& systemPath)
{
    WIN32_FIND_DATAW data;
    FindHandle find(FindFirstFileW(Wide(systemPath), &data));
    return find.IsValid() ? FromWide(data.cFileName) : xString();
}

// A return of 0 (failure) or of capacity (the path was cut short) gives an empty string instead of
// a partial path.
xString QueryModulePath()
{
    const DWORD capacity = 32768;
    std::unique_ptr<wchar_t[]> buffer(new wchar_t[capacity]);
    DWORD length = GetModuleFileNameW(nullptr, buffer.get(), capacity);
    if (length == 0 || length >= capacity)
        return xString();
    return FromWide(buffer.get());
}

// The current user's application-data folder as SHGetFolderPathW reports it for CSIDL_APPDATA, in
// a MAX_PATH buffer; empty on failure.
xString QueryAppDataFolder()
{
    wchar_t buffer[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, buffer)))
        return xString();
    return FromWide(buffer);
}

bool ReadExecutableVersion(const xString& path, uint32_t& version)
{
    const xString system = GetFileSystem().ToSystemFilePath(path);
    DWORD unused = 0;
    DWORD size = GetFileVersionInfoSizeW(Wide(system), &unused);
    if (size == 0)
        return false;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    if (!GetFileVersionInfoW(Wide(system), 0, size, block.get()))
        return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    // The root query returns the VS_FIXEDFILEINFO block; its pointer, length and signature are
    // checked before any field is read.
    if (!VerQueryValueW(block.get(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength) || !fixed ||
        fixedLength < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD)
        return false;
    version = LauncherVersionNumber(HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                                    HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    return true;
}

// Stores the running module's own version; when it cannot be read, nothing is stored.
void ReadLauncherVersion()
{
    uint32_t version = 0;
    if (ReadExecutableVersion(ModulePath(), version))
        StoreLauncherVersionNumber(version);
}
