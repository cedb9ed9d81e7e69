#pragma once
// Temporary folders and whole-file reading and writing for the tests. Files are read and written
// with the standard library, not through the engine's file system, so that a fault there cannot
// hide itself in the test that looks for it.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/xString.h"

#include <string>
#include <vector>

namespace fixture {

inline xString X(const char* utf8) { return Utf8ToUtf16(xNarrowString(utf8)); }
inline xString X(const std::string& utf8) { return X(utf8.c_str()); }
inline std::string N(const xString& wide) { return std::string(Utf16ToUtf8(wide).Begin()); }

// A fresh folder below the system's temporary folder whose name holds Traditional Chinese,
// different in every process and every object; removed with everything in it by the destructor.
class TempFolder
{
public:
    explicit TempFolder(const char* tag);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const xString& Path() const { return Path_; }  // ends with "/"
    xString operator/(const char* relative) const { return Path_ + X(relative); }

private:
    xString Path_;
};

// Whole files; writing creates the missing folders. False when the file cannot be written or read.
bool WriteBytes(const xString& path, const void* data, size_t size);
inline bool WriteText(const xString& path, const std::string& text) { return WriteBytes(path, text.data(), text.size()); }
inline bool WriteBytes(const xString& path, const ByteVector& bytes) { return WriteBytes(path, bytes.Data(), bytes.Size()); }
bool ReadBytes(const xString& path, std::string& out);
std::string ReadText(const xString& path);  // empty when the file cannot be read
bool Exists(const xString& path);           // a file, not a folder
bool FolderExists(const xString& path);
bool CreateFolders(const xString& path);
void RemoveTree(const xString& path);
// A symbolic or hard link at `link` to the file `target`; false where the system cannot make one.
bool PlantLink(const xString& target, const xString& link, bool hard);
// True when `path` itself is a symbolic link.
bool IsLink(const xString& path);
// The names (UTF-8) of the entries of a folder, sorted; empty when it cannot be read.
std::vector<std::string> ListFolder(const xString& folder);

// The bytes of a text.
ByteVector Bytes(const std::string& text);

// The text cut at each "\n" (a closing "\r" removed); no empty last line.
std::vector<std::string> SplitLines(const std::string& text);

}  // namespace fixture
