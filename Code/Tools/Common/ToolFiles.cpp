/*
 * File helpers for the tools. ReadWholeFile loads a file up to a size limit. PublishedFile writes
 * to destination plus ".partial" through a StagedFile and then commits it durably to the
 * destination. Callers must call Open, then Write, then Commit, as WritePublishedFile does. Every
 * failure returns false with a UTF-8 message in error. The path helpers use std::filesystem.
 */
#include "Tools/Common/ToolFiles.h"

#include <filesystem>
#include <memory>
#include <system_error>

bool ReadWholeFile(const xString& path, uint64_t limit, ByteVector& bytes, xNarrowString& error)
{
    std::unique_ptr<FileHandle> file(GetFileSystem().OpenRead(path, false));
    if (!file) {
        error = xNarrowString("cannot open ") + Utf16ToUtf8(path);
        return false;
    }
    int64_t size = file->Size();
    if (size < 0) {
        error = xNarrowString("cannot read ") + Utf16ToUtf8(path);
        return false;
    }
    // The size is checked before any memory is allocated, so an oversized file costs nothing.
    if (uint64_t(size) > limit) {
        error = Utf16ToUtf8(path) + xNarrowString::Printf(" is larger than %llu bytes", static_cast<unsigned long long>(limit));
        return false;
    }
    bytes.Clear();
    bytes.Resize(size_t(size));
    // An empty file skips Read and leaves bytes empty.
    if (size > 0 && !file->Read(bytes.Data(), size)) {
        error = xNarrowString("cannot read ") + Utf16ToUtf8(path);
        return false;
    }
    return true;
}

bool PublishedFile::Open(const xString& destination, xNarrowString& error)
{
    Destination_ = destination;
    xString temporary = destination + u".partial";
    if (!File_.Create(destination, temporary, ShareNone)) {
        error = xNarrowString("cannot create ") + Utf16ToUtf8(temporary);
        return false;
    }
    return true;
}

bool PublishedFile::Write(const void* data, size_t length)
{
    // Fails when Open did not succeed. A zero length succeeds without writing.
    return File_.File() && (length == 0 || File_.File()->Write(data, int64_t(length)));
}

bool PublishedFile::Commit(xNarrowString& error)
{
    xString temporary = File_.TemporaryPath();
    if (!File_.Commit(StagedFile::Placing::Durable)) {
        error = xNarrowString("cannot rename ") + Utf16ToUtf8(temporary) + " to " + Utf16ToUtf8(Destination_) + ": " +
                LastFileErrorText();
        return false;
    }
    return true;
}

bool WritePublishedFile(const xString& destination, const void* data, size_t length, xNarrowString& error)
{
    PublishedFile file;
    if (!file.Open(destination, error))
        return false;
    if (!file.Write(data, length)) {
        error = xNarrowString("cannot write ") + Utf16ToUtf8(destination);
        return false;
    }
    return file.Commit(error);
}

bool CreateFolder(const xString& path, xNarrowString& error)
{
    if (MakeDirectory(path, true))
        return true;
    error = xNarrowString("cannot create the folder ") + Utf16ToUtf8(path);
    return false;
}

namespace {

std::filesystem::path ToPath(const xString& path)
{
    return std::filesystem::path(std::u16string(path.Begin(), path.End()));
}

xString FromPath(const std::filesystem::path& path)
{
    std::u16string text = path.generic_u16string();
    return xString(text.c_str());
}

}  // namespace

// The standard library's path arithmetic, kept to these two functions: the engine's file system
// knows neither the current folder nor links.
xString AbsolutePath(const xString& path)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(ToPath(path), error);
    // On error the path comes back as given.
    return error ? path : FromPath(absolute);
}

// Compares components, not characters. With outer "/a/b", inner "/a/b/c" is inside but "/a/bc" is
// not. A trailing separator on outer gives an empty last component, which is skipped.
bool IsSameOrInside(const xString& inner, const xString& outer)
{
    std::error_code code;
    std::filesystem::path a = std::filesystem::weakly_canonical(ToPath(AbsolutePath(inner)), code);
    std::filesystem::path b = std::filesystem::weakly_canonical(ToPath(AbsolutePath(outer)), code);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;  // trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}
