#pragma once
// The engine reaches files only through one FileSystem object and the FileHandle objects it
// hands out. Paths are wide strings with "/" or "\" separators; every operation normalises them
// to the system form first. No operation throws or logs: failure is the result.
#include "Engine/Common/xString.h"

#include <cstdint>
#include <functional>
#include <memory>

// <windows.h> renames these operations to their W forms; a file that needs both includes
// <windows.h> first, and the names are restored here.
#ifdef DeleteFile
#undef DeleteFile
#endif
#ifdef MoveFile
#undef MoveFile
#endif
#ifdef CopyFile
#undef CopyFile
#endif
#ifdef CreateDirectory
#undef CreateDirectory
#endif
#ifdef RemoveDirectory
#undef RemoveDirectory
#endif
#ifdef ReplaceFile
#undef ReplaceFile
#endif

using xDateTime = int64_t;  // calendar ticks (DateToTicks); 0 for a missing file

class FileHandle
{
public:
    virtual ~FileHandle() = default;
    virtual int64_t Tell() = 0;                          // -1 on error
    virtual bool Seek(uint64_t position) = 0;
    virtual bool SeekFromEnd(int64_t offset) = 0;
    virtual bool Read(void* destination, int64_t count) = 0;   // true only when count bytes came
    virtual bool Write(const void* source, int64_t count) = 0; // true only when count bytes went
    virtual bool Close() = 0;                            // true; later calls do nothing
    virtual int64_t Size();                              // via Tell/SeekFromEnd/Seek
    // Makes the file `length` bytes long (new bytes are zero); the position stays. Writers only.
    virtual bool SetLength(uint64_t length);
    // Writes at `offset` whatever the position (which Windows moves, POSIX not), so parts of one
    // file written on several threads never land in each other's place (platform writers). True
    // only when count bytes went.
    virtual bool WriteAt(uint64_t offset, const void* source, int64_t count);
    // The system's error number (errno, GetLastError) of the last failed write or SetLength of a
    // writer; 0 while none failed.
    int LastError() const { return LastError_; }

protected:
    int LastError_ = 0;
};

struct FileInfo
{
    xDateTime Modified = 0;
    xDateTime Created = 0;
    xDateTime Accessed = 0;
    uint64_t Size = ~uint64_t(0);  // all bits set for a folder or a missing file
    bool Exists = false;
    bool IsFolder = false;
    bool IsReadOnly = false;
    bool IsSpecial = false;  // POSIX: neither a file nor a folder (a pipe, socket or device)
    // A symbolic link, junction or other reparse point. A listing reports it as no folder, so no
    // walk ever enters it, whatever it points at.
    bool IsLink = false;
};

// Share modes for OpenWrite (the Win32 FILE_SHARE_* bits; POSIX ignores them).
enum : uint32_t { ShareNone = 0, ShareRead = 1, ShareWrite = 2, ShareDelete = 4 };

class FileSystem
{
public:
    using EntryVisitor = std::function<void(const xString& path, bool isFolder)>;
    using InfoVisitor = std::function<void(const xString& path, const FileInfo& info)>;
    // Return true to descend into a folder.
    using WalkCallback = std::function<bool(const xString& path, bool isFolder)>;
    using WalkInfoCallback = std::function<bool(const xString& path, const FileInfo& info)>;

    // Read-ahead reader (two 64 KiB buffers); none when the file cannot be opened.
    virtual std::unique_ptr<FileHandle> OpenRead(const xString& path, bool allowWriters);
    // Plain writer, truncating unless appending; none when the file cannot be opened.
    virtual std::unique_ptr<FileHandle> OpenWrite(const xString& path, bool append, uint32_t shareMode);
    // Writer of a file made anew by this call: a file or link already at that name is removed
    // first (a link itself, never what it points to) and the file is created only where nothing
    // stands, so no byte goes through a planted link or into a file that a hard link shares.
    // None when the name cannot be freed or something was made there meanwhile.
    virtual std::unique_ptr<FileHandle> CreateFileAnew(const xString& path, uint32_t shareMode);
    virtual bool FileExists(const xString& path);
    virtual uint64_t FileSize(const xString& path);       // all bits set when missing or a folder
    virtual bool DeleteFile(const xString& path);
    virtual bool IsReadOnly(const xString& path);
    virtual bool MoveFile(const xString& destination, const xString& source);
    virtual bool CopyFile(const xString& destination, const xString& source);
    virtual bool SetReadOnly(const xString& path, bool readOnly);
    virtual xDateTime GetModifiedTime(const xString& path);
    virtual bool SetModifiedTime(const xString& path, xDateTime time);
    virtual xDateTime GetAccessTime(const xString& path);
    virtual xString GetStoredSpelling(const xString& path);
    virtual FileInfo GetFileInfo(const xString& path);
    virtual bool DirectoryExists(const xString& path);
    // Whether the last component of `path` is itself a link (not followed); false when missing.
    virtual bool IsLink(const xString& path);
    virtual bool CreateDirectory(const xString& path);
    virtual bool CreateDirectoryTree(const xString& path);
    virtual bool CopyDirectoryTree(const xString& destination, const xString& source, bool overwrite);
    virtual bool RemoveDirectory(const xString& path);
    virtual bool DeleteDirectoryTree(const xString& path);
    virtual bool EnumerateDirectory(const xString& path, const EntryVisitor& visitor);
    virtual bool EnumerateDirectoryWithInfo(const xString& path, const InfoVisitor& visitor);
    virtual void WalkFiles(const xString& path, const WalkCallback& callback);
    virtual void WalkFilesWithInfo(const xString& path, const WalkInfoCallback& callback);
    virtual xNarrowString ToNarrowFilePath(const xString& path);
    virtual xNarrowString ToNarrowDirectoryPath(const xString& path);
    virtual xString ToSystemFilePath(const xString& path);
    virtual xString ToSystemDirectoryPath(const xString& path);
    virtual ~FileSystem() = default;
    // Flushes `source` to disk and moves it over `destination` in one step, so a reader sees
    // either the old file or the new one.
    virtual bool ReplaceFile(const xString& destination, const xString& source);
};

class LauncherFileSystem : public FileSystem
{
public:
    xString MakeRelative(const xString& path);
    xNarrowString MakeRelativeNarrow(const xString& path);
    xString Roots[4];
};

// The process's one file system object (GEngineContext->FileSystem once start-up ran); created
// on first use so tools and tests can call the helpers without a launcher start-up.
FileSystem& GetFileSystem();

// The system's text for the last failed file operation of this thread ("error 5", "No space left").
xNarrowString LastFileErrorText();

bool MoveReplacing(const xString& destination, const xString& source);
bool CopyFileChecked(const xString& destination, const xString& source);
bool DeleteFileChecked(const xString& path, bool mustExist, bool clearReadOnly);
bool MakeDirectory(const xString& path, bool withParents);
// Full paths of the entries of the pattern's folder whose names match its last part. Links are
// neither listed nor entered.
void FindEntries(xStringList& out, const xString& patternPath, bool files, bool folders);
void FindEntriesRecursive(xStringList& out, const xString& patternPath, bool files, bool folders);

const xString& LauncherFolder();   // ends with "/"
const xString& ModulePath();
const xString& AppDataFolder();    // ends with "/"; the XDG data folder on POSIX
extern uint32_t LauncherVersion;      // ((major*100+minor)*100+build)*100+revision; 0 until read
extern xString LauncherVersionText;   // its decimal text
// Reads the executable's file version into LauncherVersion and LauncherVersionText (the build's
// version in the native build); without a version resource both stay as they were.
void ReadLauncherVersion();
// The file version of an executable's version resource in LauncherVersion's scheme; false when it
// has none (always in the native build, whose programs carry no version resource).
bool ReadExecutableVersion(const xString& path, uint32_t& version);
// ((major*100+minor)*100+build)*100+revision, wrapping like the 32-bit number it is.
uint32_t LauncherVersionNumber(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision);
