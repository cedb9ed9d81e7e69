/*
 * Double-buffered read-ahead: while the caller copies out of the consumed buffer, the one pending
 * read fills the other. When the consumed buffer runs dry, NextBuffer waits for that read, swaps
 * the two roles and starts reading the bytes that follow. Seek inside the consumed buffer only
 * moves the offset; elsewhere it drains the pending read and starts a new one at the target. Close
 * waits for any pending read before dropping the source.
 */
#include "Engine/Common/AsyncReadFile.h"

#include <cstring>

AsyncReadFile::AsyncReadFile(std::unique_ptr<AsyncReadSource> source, int64_t size)
    : Source_(std::move(source)), Size_(size)
{
    Buffers_[0].reset(new uint8_t[BufferSize]);
    Buffers_[1].reset(new uint8_t[BufferSize]);
    // The first read starts at once; the consumed buffer begins empty, so the first Read waits for
    // it through NextBuffer.
    StartRead(0);
}

AsyncReadFile::~AsyncReadFile()
{
    Close();
}

bool AsyncReadFile::Close()
{
    if (Source_) {
        uint32_t bytes = 0;
        bool endOfFile = false;
        WaitForPending(bytes, endOfFile);  // the read must not land in freed buffers
        Source_.reset();
    }
    return true;
}

void AsyncReadFile::StartRead(uint64_t offset)
{
    PendingOffset_ = offset;
    ReadPending_ = Source_->Start(Buffers_[Filling_].get(), offset, BufferSize);
    // A read that cannot start marks the end of the file, so WaitForPending then reports endOfFile
    // without waiting.
    EndOfFile_ = !ReadPending_;
}

// False only when the wait itself failed; a read that hit the end of the file sets endOfFile.
bool AsyncReadFile::WaitForPending(uint32_t& bytes, bool& endOfFile)
{
    bytes = 0;
    endOfFile = EndOfFile_;
    if (!ReadPending_)
        return true;
    ReadPending_ = false;
    switch (Source_->Wait(bytes)) {
    case AsyncReadSource::WaitResult::Done:
        if (bytes == 0)
            endOfFile = EndOfFile_ = true;
        return true;
    case AsyncReadSource::WaitResult::EndOfFile:
        bytes = 0;
        endOfFile = EndOfFile_ = true;
        return true;
    case AsyncReadSource::WaitResult::Failed:
        break;
    }
    bytes = 0;
    return false;
}

// Makes the finished read-ahead buffer the consumed one and starts reading the bytes after it.
bool AsyncReadFile::NextBuffer()
{
    uint32_t bytes = 0;
    bool endOfFile = false;
    if (!WaitForPending(bytes, endOfFile) || endOfFile)
        return false;
    Consumed_ = Filling_;
    Filling_ = 1 - Filling_;
    // For example, a read started at 65536 that delivered 65536 bytes becomes the consumed buffer,
    // and the next read starts at 131072.
    ConsumedStart_ = PendingOffset_;
    ConsumedLength_ = bytes;
    ConsumedOffset_ = 0;
    StartRead(ConsumedStart_ + bytes);
    return true;
}

bool AsyncReadFile::Read(void* destination, int64_t count)
{
    // A request that runs past the end fails before anything is copied; a failure later in the
    // loop leaves Position_ advanced by the bytes already copied.
    if (!Source_ || count <= 0 || count > Size_ - Position_)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    while (count > 0) {
        uint32_t available = ConsumedLength_ - ConsumedOffset_;
        if (available == 0) {
            if (!NextBuffer())
                return false;
            continue;
        }
        uint32_t piece = count < int64_t(available) ? uint32_t(count) : available;
        std::memcpy(out, Buffers_[Consumed_].get() + ConsumedOffset_, piece);
        out += piece;
        count -= piece;
        ConsumedOffset_ += piece;
        Position_ += piece;
    }
    return true;
}

bool AsyncReadFile::Seek(uint64_t position)
{
    if (!Source_ || position > uint64_t(Size_))
        return false;
    // The end bound is inclusive: a target just past the buffer leaves nothing available there, so
    // the next Read takes the read-ahead, which was started at exactly that offset.
    if (position >= ConsumedStart_ && position <= ConsumedStart_ + ConsumedLength_) {
        ConsumedOffset_ = uint32_t(position - ConsumedStart_);
        Position_ = int64_t(position);
        return true;
    }
    uint32_t bytes = 0;
    bool endOfFile = false;
    if (!WaitForPending(bytes, endOfFile))
        return false;
    ConsumedStart_ = position;
    ConsumedLength_ = 0;
    ConsumedOffset_ = 0;
    Position_ = int64_t(position);
    StartRead(position);
    return true;
}

bool AsyncReadFile::SeekFromEnd(int64_t offset)
{
    int64_t position = Size_ + offset;
    return position >= 0 && Seek(uint64_t(position));
}
