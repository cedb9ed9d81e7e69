#pragma once
// Files as the command-line tools read and publish them, through the engine's file system, with
// the messages the tools print when that fails.
#include "Engine/Common/AlignedVector.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xString.h"

#include <cstdint>

// A whole file of at most `limit` bytes.
bool ReadWholeFile(const xString& path, uint64_t limit, ByteVector& bytes, xNarrowString& error);

// A published file is never seen half-written: bytes go to "<destination>.partial", which takes
// the destination's place in one durable step on Commit. An uncommitted file is removed.
class PublishedFile
{
public:
    bool Open(const xString& destination, xNarrowString& error);
    bool Write(const void* data, size_t length);
    bool Commit(xNarrowString& error);
    const xString& Destination() const { return Destination_; }

private:
    StagedFile File_;
    xString Destination_;
};

// Writes a whole file through PublishedFile.
bool WritePublishedFile(const xString& destination, const void* data, size_t length, xNarrowString& error);

// The folder and its missing parents; "cannot create the folder ..." when it still does not exist.
bool CreateFolder(const xString& path, xNarrowString& error);
// The path made absolute against the current folder, with "/" separators.
xString AbsolutePath(const xString& path);
// True when `inner` is `outer` or lies below it (both made absolute, links resolved).
bool IsSameOrInside(const xString& inner, const xString& outer);
