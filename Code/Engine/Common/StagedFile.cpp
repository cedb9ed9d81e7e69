/*
 * Writes a file under a temporary name and puts it in place on Commit. Create and Continue first
 * Abandon any earlier file, Commit closes the handle before placing, and Close deletes the
 * temporary only when this object opened it.
 */
#include "Engine/Common/StagedFile.h"

bool StagedFile::Create(const xString& destination, const xString& temporary, uint32_t shareMode)
{
    Abandon();
    Destination_ = destination;
    Temporary_ = temporary;
    // Made anew: a link planted at the temporary name is removed, never written through.
    File_ = GetFileSystem().CreateFileAnew(temporary, shareMode);
    // Created_ marks a temporary this object opened, so Close deletes only that file, never one it
    // did not open.
    Created_ = File_ != nullptr;
    return Created_;
}

bool StagedFile::Continue(const xString& destination, const xString& temporary, uint32_t shareMode)
{
    Abandon();
    FileInfo info = GetFileSystem().GetFileInfo(temporary);
    if (!info.Exists || info.IsFolder || info.IsLink || info.IsSpecial || GetFileSystem().IsLink(temporary))
        return false;
    Destination_ = destination;
    Temporary_ = temporary;
    File_ = GetFileSystem().OpenWrite(temporary, true, shareMode);
    Created_ = File_ != nullptr;
    return Created_;
}

bool StagedFile::Commit(Placing placing)
{
    if (!File_)
        return false;
    // Closed before placing, so the destination receives the complete contents.
    File_->Close();
    File_.reset();
    bool placed = placing == Placing::Durable ? GetFileSystem().ReplaceFile(Destination_, Temporary_)
                                              : MoveReplacing(Destination_, Temporary_);
    if (placed)
        Created_ = false;
    else
        Abandon();
    return placed;
}

void StagedFile::Abandon()
{
    Close(Leftover_ == Leftover::Delete);
}

void StagedFile::Discard()
{
    Close(true);
}

void StagedFile::Close(bool removeTemporary)
{
    if (File_) {
        File_->Close();
        File_.reset();
    }
    if (Created_ && removeTemporary)
        GetFileSystem().DeleteFile(Temporary_);
    Created_ = false;
}
