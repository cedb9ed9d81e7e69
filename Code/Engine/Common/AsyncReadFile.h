#pragma once
// The read-ahead reader behind FileSystem::OpenRead. The buffering is the same on every platform;
// the platform supplies an AsyncReadSource that can have one read in flight while the caller
// consumes the other buffer.
#include "Engine/Common/FileSystem.h"

#include <cstdint>
#include <memory>

class AsyncReadSource
{
public:
    enum class WaitResult { Done, EndOfFile, Failed };

    virtual ~AsyncReadSource() = default;
    // Starts reading up to `count` bytes at `offset` into `buffer`; false when the read could not
    // be started (treated as the end of the file).
    virtual bool Start(void* buffer, uint64_t offset, uint32_t count) = 0;
    // Waits for the started read; `bytes` receives how many arrived.
    virtual WaitResult Wait(uint32_t& bytes) = 0;
};

class AsyncReadFile final : public FileHandle
{
public:
    static constexpr uint32_t BufferSize = 65536;

    AsyncReadFile(std::unique_ptr<AsyncReadSource> source, int64_t size);
    ~AsyncReadFile() override;

    int64_t Tell() override { return Source_ ? Position_ : -1; }
    bool Seek(uint64_t position) override;
    bool SeekFromEnd(int64_t offset) override;
    bool Read(void* destination, int64_t count) override;
    bool Write(const void*, int64_t) override { return false; }
    bool Close() override;
    int64_t Size() override { return Size_; }

private:
    bool WaitForPending(uint32_t& bytes, bool& endOfFile);
    void StartRead(uint64_t offset);
    bool NextBuffer();

    std::unique_ptr<AsyncReadSource> Source_;
    std::unique_ptr<uint8_t[]> Buffers_[2];
    int64_t Size_ = 0;
    int Consumed_ = 1;           // the buffer the caller reads from
    int Filling_ = 0;            // the buffer the pending read writes into
    uint64_t ConsumedStart_ = 0; // file offset of the consumed buffer's first byte
    uint32_t ConsumedLength_ = 0;
    uint32_t ConsumedOffset_ = 0;
    uint64_t PendingOffset_ = 0;
    int64_t Position_ = 0;
    bool ReadPending_ = false;
    bool EndOfFile_ = false;
};
