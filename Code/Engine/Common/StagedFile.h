#pragma once
// A file written under a temporary name and moved over its destination only once it is complete,
// so a reader, a crash or a failure never meets a half-written file under the real name. Used by
// the downloader's ".td" files, the packages it fetches and the files the tools publish. (Files
// inside the client folder use ClientTempFile, which also refuses links on the way.)
#include "Engine/Common/FileSystem.h"

#include <memory>

class StagedFile
{
public:
    // What becomes of the temporary file when the file is not committed.
    enum class Leftover
    {
        Delete,
        Keep,  // the downloader's rule: a later call creates it anew
    };
    // How a committed file takes its destination's place.
    enum class Placing
    {
        Replacing,  // MoveReplacing: delete the old file, then move (retried while it is in use)
        Durable,    // the bytes flushed to disk, then one atomic replacing rename (published files)
    };

    explicit StagedFile(Leftover leftover = Leftover::Delete) : Leftover_(leftover) {}
    ~StagedFile() { Abandon(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates `temporary` anew for writing (FileSystem::CreateFileAnew: a file or link already
    // there is removed, never followed), with the share mode of FileSystem::OpenWrite; the
    // destination stays untouched. False when the file cannot be created.
    bool Create(const xString& destination, const xString& temporary, uint32_t shareMode);
    // Opens the temporary file an earlier, unfinished write left, to go on writing it (nothing
    // is truncated). False, touching nothing, when it is missing, not a plain file, or a link.
    bool Continue(const xString& destination, const xString& temporary, uint32_t shareMode);
    // Whether Leftover::Keep is the rule (a failed or abandoned file then stays).
    void SetLeftover(Leftover leftover) { Leftover_ = leftover; }
    // The open temporary file; null before Create and after Commit or Abandon.
    FileHandle* File() const { return File_.get(); }
    const xString& TemporaryPath() const { return Temporary_; }

    // Closes the temporary file and puts it in the destination's place; on failure the temporary
    // file is treated as the Leftover rule says and the destination is left as it was.
    bool Commit(Placing placing = Placing::Replacing);
    // Closes the temporary file without publishing it; it stays or goes as the Leftover rule says.
    void Abandon();
    // Closes and deletes the temporary file whatever the Leftover rule says (a partial file on a
    // full disk, or one whose content was refused).
    void Discard();

private:
    void Close(bool removeTemporary);

    Leftover Leftover_;
    xString Destination_;
    xString Temporary_;
    std::unique_ptr<FileHandle> File_;
    bool Created_ = false;
};
