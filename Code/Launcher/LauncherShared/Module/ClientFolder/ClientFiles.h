#pragma once
// Files the engine writes under the client folder. Every folder on the way to a file is a real
// folder inside the client folder: a symbolic link or a junction there (which could lead a write
// anywhere on the disk) is refused, never followed. A file is written under a temporary name and
// renamed over its target in one step, which replaces a link at the target instead of writing
// through it.
#include "Engine/Common/xString.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class ClientTempFile
{
public:
    virtual ~ClientTempFile() = default;
    // All bytes or false (with Problem() set).
    virtual bool Write(const void* data, size_t size) = 0;
    // Closes the file and renames it over its target; false leaves the target as it was.
    virtual bool Commit() = 0;
    // Closes and deletes the temporary file; destruction does the same unless committed.
    virtual void Discard() = 0;
    // Why the last step failed, in words for log lines and messages.
    const char* Problem() const { return Problem_; }

protected:
    const char* Problem_ = "";
};

// Creates the missing folders of `name` (relative, "/"-separated, already checked as an entry
// name) below `root`, and the file name + suffix in the last one. Null, with `problem` set, when
// a folder on the way is a link or not a folder, or creating fails.
std::unique_ptr<ClientTempFile> CreateClientTempFile(const xString& root, const xString& name, const xString& suffix,
                                                     const char*& problem);

// Deletes the files directly in `folder` (and, when `recursive`, in its real subfolders; links are
// never entered) whose names start with `prefix` and end with `suffix`, except a file named
// `except` (a download kept to be continued). Returns how many.
uint32_t RemoveTemporaryFiles(const xString& folder, const xString& prefix, const xString& suffix, bool recursive,
                              const xString& except = xString());

// Reads `length` bytes from `start` of the file at `path` in pieces of at most `piece` bytes,
// straight into a buffer of this thread (no second copy), handing each to `use`, which returns
// false to stop. The file must have exactly `fileSize` bytes (kAnyFileSize: at least start +
// length). False when it is missing, of another size, cannot be read, or `use` stopped.
inline constexpr uint64_t kAnyFileSize = UINT64_MAX;
bool ReadFileInPieces(const xString& path, uint64_t fileSize, uint64_t start, uint64_t length, size_t piece,
                      const std::function<bool(const uint8_t* data, size_t size)>& use);

// Bytes free for this user on the disk of `folder`; UINT64_MAX when the system cannot tell.
uint64_t FreeDiskBytes(const xString& folder);
// True when both folders lie on one disk (volume); false when they do not or it cannot be told.
bool OnSameDisk(const xString& a, const xString& b);

// The words for a failed write or create of the platform's error number.
const char* DiskProblemText(int systemError);
