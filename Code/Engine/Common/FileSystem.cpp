// The portable half of the file system layer: path forms, the operations built from the
// platform's primitives, the helpers and the well-known folders.
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/FileSystemPlatform.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

// Copies move through a buffer of at most 1 MiB; a smaller file gets a buffer of its own size.
constexpr int64_t CopyPieceSize = 1048576;
constexpr uint32_t MoveAttempts = 11;        // the first try and ten retries
constexpr std::chrono::milliseconds RetryPause(500);

// "\" -> "/" and "." / ".." resolved. A path that cannot be collapsed (a ".." that climbs over
// its start) stays as given rather than becoming empty: an empty path would mean the current
// folder to the system, which is never what the caller named.
xString NormalisedPath(const xString& path)
{
    xString forward = ToForwardSlashes(path);
    if (forward.IsEmpty())
        return forward;
    xString collapsed = CollapseRelativePath(forward);
    return collapsed.IsEmpty() ? forward : collapsed;
}

xString WithSystemSeparators(const xString& path)
{
    // Where the system separator is already '/', the normalised path is returned unchanged.
    if (SystemPathSeparator == u'/')
        return path;
    xString result(path);
    for (uint32_t i = 0; i < result.Length(); ++i)
        if (result[i] == u'/')
            result[i] = SystemPathSeparator;
    return result;
}

}  // namespace

xString ForwardDirectoryPath(const xString& path)
{
    xString normalised = NormalisedPath(path);
    // For example, "a/b" becomes "a/b/" and "a/b/" stays as it is; the empty path stays empty
    // rather than turning into "/".
    if (!normalised.IsEmpty() && normalised[normalised.Length() - 1] != u'/')
        normalised.Append(u'/');
    return normalised;
}

namespace {

// Copies all of `source` into `destination`; false on the first short read or write.
bool CopyContents(FileHandle& destination, FileHandle& source)
{
    std::unique_ptr<uint8_t[]> buffer;
    // A size below zero means the source could not report its length, so nothing is copied.
    int64_t remaining = source.Size();
    if (remaining < 0)
        return false;
    if (remaining > 0)
        buffer.reset(new uint8_t[size_t(remaining < CopyPieceSize ? remaining : CopyPieceSize)]);
    while (remaining > 0) {
        int64_t piece = remaining < CopyPieceSize ? remaining : CopyPieceSize;
        if (!source.Read(buffer.get(), piece) || !destination.Write(buffer.get(), piece))
            return false;
        remaining -= piece;
    }
    return true;
}

void FindEntriesIn(FileSystem& fs, xStringList& out, const xString& folder, const xString& pattern,
                   bool files, bool folders, bool recursive)
{
    // "*" and "*.*" skip the wildcard test, so "*.*" also matches names without a dot.
    bool matchAll = pattern == xString(u"*") || pattern == xString(u"*.*");
    xStringList subfolders;
    fs.EnumerateDirectoryWithInfo(folder, [&](const xString& path, const FileInfo& info) {
        // Links are neither listed nor descended into.
        if (info.IsLink)
            return;
        const bool isFolder = info.IsFolder;
        // Subfolders are queued whether or not folders were asked for and whether or not their
        // names match, so the pattern is tested against names at every depth, never against the
        // folders walked through.
        if (isFolder && recursive)
            subfolders.PushBack(path);
        if (isFolder ? !folders : !files)
            return;
        uint32_t slash = path.FindLast(u'/');
        xString name = slash == xString::NotFound ? path : path.Substring(slash + 1);
        if (matchAll || WildcardMatch(name, pattern, false))
            out.PushBack(path);
    });
    // Descending only after the enumeration has returned keeps a single enumeration open at a
    // time.
    for (const xString& subfolder : subfolders)
        FindEntriesIn(fs, out, subfolder, pattern, files, folders, recursive);
}

void FindEntriesFor(xStringList& out, const xString& patternPath, bool files, bool folders, bool recursive)
{
    xString forward = ToForwardSlashes(patternPath);
    uint32_t slash = forward.FindLast(u'/');
    xString folder = slash == xString::NotFound ? xString() : forward.Substring(0, slash + 1);
    xString pattern = slash == xString::NotFound ? forward : forward.Substring(slash + 1);
    FindEntriesIn(GetFileSystem(), out, folder, pattern, files, folders, recursive);
}

}  // namespace

bool FileHandle::SetLength(uint64_t)
{
    return false;
}

bool FileHandle::WriteAt(uint64_t offset, const void* source, int64_t count)
{
    // The seek comes first, so afterwards the handle's position lies just past the written bytes.
    return Seek(offset) && Write(source, count);
}

int64_t FileHandle::Size()
{
    // The position is saved, the end's offset is read and the position is restored; a failure at
    // any of these steps gives -1 instead of a size.
    int64_t position = Tell();
    if (position < 0 || !SeekFromEnd(0))
        return -1;
    int64_t size = Tell();
    return Seek(uint64_t(position)) ? size : -1;
}

// ---- Path forms ---------------------------------------------------------------------------

xNarrowString FileSystem::ToNarrowFilePath(const xString& path)
{
    return Utf16ToUtf8(NormalisedPath(path));
}

xNarrowString FileSystem::ToNarrowDirectoryPath(const xString& path)
{
    return Utf16ToUtf8(ForwardDirectoryPath(path));
}

xString FileSystem::ToSystemFilePath(const xString& path)
{
    return WithSystemSeparators(NormalisedPath(path));
}

// The empty path stays empty (the current folder) instead of becoming the root folder.
xString FileSystem::ToSystemDirectoryPath(const xString& path)
{
    return WithSystemSeparators(ForwardDirectoryPath(path));
}

// ---- Operations built from the platform's primitives ----------------------------------------

bool FileSystem::FileExists(const xString& path)
{
    FileInfo info = GetFileInfo(path);
    return info.Exists && !info.IsFolder;
}

uint64_t FileSystem::FileSize(const xString& path)
{
    return GetFileInfo(path).Size;
}

bool FileSystem::IsReadOnly(const xString& path)
{
    return GetFileInfo(path).IsReadOnly;
}

xDateTime FileSystem::GetModifiedTime(const xString& path)
{
    return GetFileInfo(path).Modified;
}

xDateTime FileSystem::GetAccessTime(const xString& path)
{
    return GetFileInfo(path).Accessed;
}

bool FileSystem::DirectoryExists(const xString& path)
{
    // The empty path is the current folder, which always counts as existing.
    return path.IsEmpty() || GetFileInfo(path).IsFolder;
}

// Each existing component takes the spelling stored on disk. Walked from the left so that a
// corrected folder name is what the next component is looked up in (POSIX names are exact).
xString FileSystem::GetStoredSpelling(const xString& path)
{
    xString result = NormalisedPath(path);
    uint32_t start = 0;
    while (start < result.Length()) {
        uint32_t end = start;
        while (end < result.Length() && result[end] != u'/')
            ++end;
        xString component = result.Substring(start, end - start);
        // A drive such as "C:" keeps its spelling, and so do "." and "..".
        bool isDrive = component.Length() == 2 && component[1] == u':';
        if (!component.IsEmpty() && !isDrive && component != xString(u".") && component != xString(u"..")) {
            // Looks up the path up to and including this component, whose earlier parts already
            // carry their stored spelling.
            xString stored = QueryStoredName(ToSystemFilePath(result.Substring(0, end)));
            if (stored.IsEmpty())
                break;  // nothing below a missing part can exist
            result.Replace(start, end - start, stored.Begin(), stored.End());
            // The stored name may differ in length, so the end is moved to where the component now
            // ends.
            end = start + stored.Length();
        }
        start = end + 1;
    }
    return result;
}

bool FileSystem::CopyFile(const xString& destination, const xString& source)
{
    // Opening the destination would empty the source when both name the same file.
    if (ToSystemFilePath(destination) == ToSystemFilePath(source))
        return false;
    std::unique_ptr<FileHandle> in(OpenRead(source, false));
    if (!in)
        return false;
    std::unique_ptr<FileHandle> out(OpenWrite(destination, false, ShareNone));
    if (!out)
        return false;
    bool copied = CopyContents(*out, *in);
    // The output is closed first, so the partial file is no longer open when it is deleted.
    out.reset();
    if (!copied)
        DeleteFile(destination);  // never leave a partial copy that looks complete
    return copied;
}

bool FileSystem::CreateDirectoryTree(const xString& path)
{
    xString folder = ForwardDirectoryPath(path);
    // Each slash ends a prefix to create: "a/b" becomes "a/b/", and then "a/" and "a/b/" are made
    // in turn; the first failure stops the loop.
    for (uint32_t i = 0; i < folder.Length(); ++i) {
        if (folder[i] != u'/')
            continue;
        xString prefix = folder.Substring(0, i + 1);
        if (!DirectoryExists(prefix) && !CreateDirectory(prefix))
            break;
    }
    // The result comes from this final check, so a folder made by someone else in the meantime
    // still counts as success.
    return DirectoryExists(folder);
}

bool FileSystem::CopyDirectoryTree(const xString& destination, const xString& source, bool overwrite)
{
    xString from = ForwardDirectoryPath(source);
    xString to = ForwardDirectoryPath(destination);
    if (!DirectoryExists(from) || !CreateDirectoryTree(to))
        return false;
    bool allCopied = true;
    WalkFiles(from, [&](const xString& path, bool isFolder) {
        // The part of the path below the source root is appended to the destination root.
        xString target = to + path.Substring(from.Length());
        if (isFolder) {
            allCopied = CreateDirectory(target) && allCopied;
            // Returning true makes WalkFiles descend into the folder; files return false.
            return true;
        }
        // Without overwrite an existing target is kept as it is.
        if (FileExists(target)) {
            if (!overwrite)
                return false;
            DeleteFile(target);
        }
        allCopied = CopyFile(target, path) && allCopied;
        return false;
    });
    return allCopied;
}

bool FileSystem::DeleteDirectoryTree(const xString& path)
{
    xString folder = ForwardDirectoryPath(path);
    if (folder.IsEmpty())
        return false;  // never the current folder by accident
    xStringList files;
    xStringList folders;
    xStringList links;
    // Entries are sorted into three lists first, so nothing is deleted while the folder is still
    // being enumerated.
    EnumerateDirectoryWithInfo(folder, [&](const xString& entry, const FileInfo& info) {
        (info.IsLink ? links : info.IsFolder ? folders : files).PushBack(entry);
    });
    for (const xString& file : files) {
        // The read-only flag is cleared first, since on platforms where it blocks deletion the
        // delete would otherwise fail.
        SetReadOnly(file, false);
        DeleteFile(file);
    }
    // A link goes itself, never what it points at (a folder link is removed as a folder on Windows).
    for (const xString& link : links)
        if (!DeleteFile(link))
            RemoveDirectory(link);
    for (const xString& subfolder : folders)
        DeleteDirectoryTree(subfolder);
    RemoveDirectory(folder);
    // Failures of single deletes are not reported; success means only that the folder is gone at
    // the end.
    return !DirectoryExists(folder);
}

// Entries are collected before descending so no enumeration stays open during the callbacks.
void FileSystem::WalkFiles(const xString& path, const WalkCallback& callback)
{
    xStringList entered;
    EnumerateDirectory(path, [&](const xString& entry, bool isFolder) {
        // A folder is entered only when the callback returns true for it; for files the return
        // value has no effect.
        if (callback(entry, isFolder) && isFolder)
            entered.PushBack(entry);
    });
    for (const xString& folder : entered)
        WalkFiles(folder, callback);
}

void FileSystem::WalkFilesWithInfo(const xString& path, const WalkInfoCallback& callback)
{
    xStringList entered;
    EnumerateDirectoryWithInfo(path, [&](const xString& entry, const FileInfo& info) {
        if (callback(entry, info) && info.IsFolder)
            entered.PushBack(entry);
    });
    for (const xString& folder : entered)
        WalkFilesWithInfo(folder, callback);
}

// ---- The launcher's file system ---------------------------------------------------------------

xString LauncherFileSystem::MakeRelative(const xString& path)
{
    for (const xString& root : Roots) {
        // The first root that prefixes the path, compared case-insensitively, is cut off: root
        // "C:/Game/" turns "c:/game/bin/a.dll" into "bin/a.dll". A path under no root gives the
        // empty string.
        if (path.Length() >= root.Length() && path.Substring(0, root.Length()).CompareNoCase(root) == 0)
            return path.Substring(root.Length());
    }
    return xString();
}

xNarrowString LauncherFileSystem::MakeRelativeNarrow(const xString& path)
{
    return Utf16ToUtf8(MakeRelative(path));
}

FileSystem& GetFileSystem()
{
    static LauncherFileSystem* const instance = new LauncherFileSystem;  // lives until the process ends
    return *instance;
}

// ---- Helpers ------------------------------------------------------------------------------------

bool MoveReplacing(const xString& destination, const xString& source)
{
    FileSystem& fs = GetFileSystem();
    // The destination's folder is created with its parents; the result is not checked here, and a
    // missing folder shows up as the move's failure.
    MakeDirectory(GetPathDirectory(ToForwardSlashes(destination)), true);
    // A destination that will not delete gets one more try after the pause; if that fails too, the
    // move is abandoned.
    if (fs.FileExists(destination) && !fs.DeleteFile(destination)) {
        std::this_thread::sleep_for(RetryPause);
        if (!fs.DeleteFile(destination))
            return false;
    }
    // Up to eleven tries with a 500 ms pause before each retry, about five seconds of waiting in
    // all.
    for (uint32_t attempt = 0; attempt < MoveAttempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(RetryPause);
        if (fs.MoveFile(destination, source))
            return true;
    }
    return false;
}

bool CopyFileChecked(const xString& destination, const xString& source)
{
    // This compares only the forward-slash forms; CopyFile also rejects the same file after
    // normalising.
    if (ToForwardSlashes(destination) == ToForwardSlashes(source))
        return false;
    MakeDirectory(GetPathDirectory(ToForwardSlashes(destination)), true);
    return GetFileSystem().CopyFile(destination, source);
}

bool DeleteFileChecked(const xString& path, bool mustExist, bool clearReadOnly)
{
    FileSystem& fs = GetFileSystem();
    // A missing file counts as success unless it had to exist.
    if (!fs.FileExists(path))
        return !mustExist;
    if (clearReadOnly)
        fs.SetReadOnly(path, false);
    return fs.DeleteFile(path);
}

bool MakeDirectory(const xString& path, bool withParents)
{
    FileSystem& fs = GetFileSystem();
    return withParents ? fs.CreateDirectoryTree(path) : fs.CreateDirectory(path);
}

void FindEntries(xStringList& out, const xString& patternPath, bool files, bool folders)
{
    FindEntriesFor(out, patternPath, files, folders, false);
}

void FindEntriesRecursive(xStringList& out, const xString& patternPath, bool files, bool folders)
{
    FindEntriesFor(out, patternPath, files, folders, true);
}

// ---- Well-known folders and the launcher version ----------------------------------------------

const xString& ModulePath()
{
    // Computed on the first call and then kept for the life of the process.
    static const xString path = ToForwardSlashes(QueryModulePath());
    return path;
}

const xString& LauncherFolder()
{
    static const xString folder = ForwardDirectoryPath(GetPathDirectory(ModulePath()));
    return folder;
}

const xString& AppDataFolder()
{
    static const xString folder = ForwardDirectoryPath(QueryAppDataFolder());
    return folder;
}

uint32_t LauncherVersion = 0;
xString LauncherVersionText;

uint32_t LauncherVersionNumber(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision)
{
    return ((major * 100 + minor) * 100 + build) * 100 + revision;
}

void StoreLauncherVersion(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision)
{
    StoreLauncherVersionNumber(LauncherVersionNumber(major, minor, build, revision));
}

void StoreLauncherVersionNumber(uint32_t version)
{
    LauncherVersion = version;
    char text[16];
    // Sixteen characters hold any 32-bit value, which is at most ten digits plus the terminator.
    std::snprintf(text, sizeof text, "%u", LauncherVersion);
    LauncherVersionText = Utf8ToUtf16(xNarrowString(text));
}
