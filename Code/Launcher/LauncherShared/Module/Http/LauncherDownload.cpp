// The downloader's steps and log lines; the HTTP client itself sits behind HttpConnection.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t TextReadLimit = 2047;           // one 2048-byte read, the last byte a zero
constexpr size_t FileWriteBlock = 1024 * 1024;   // bytes gathered before each file write
constexpr int TemporaryNameAttempts = 100;       // "_0" .. "_99" after the plain name

std::atomic<uint32_t> gConnectSeconds{DownloadTimeouts().ConnectSeconds};
std::atomic<uint32_t> gStallSeconds{DownloadTimeouts().StallSeconds};

std::string ToStd(const xNarrowString& text)
{
    return std::string(text.Begin(), text.End());
}

xNarrowString ToNarrow(const std::string& text)
{
    return xNarrowString(text.data(), uint32_t(text.size()));
}

// The connection for a URL, and its path; null when the URL cannot be split or the host not
// reached (giving up without a log line, as the callers expect).
std::unique_ptr<HttpConnection> OpenConnection(const xNarrowString& url, std::string& path)
{
    HttpUrl parts;
    if (!SplitHttpUrl(ToStd(url), parts))
        return nullptr;
    path = parts.Path;
    return OpenHttpConnection(parts, TransportTimeouts{gConnectSeconds.load(), gStallSeconds.load()});
}

class TextSink : public HttpBodySink
{
public:
    bool Accept(int status, const std::string&) override
    {
        Refused = status < 200 || status > 299;
        return !Refused;
    }
    bool Receive(const uint8_t* data, size_t count) override
    {
        size_t take = std::min(count, TextReadLimit - Text.size());
        Text.append(reinterpret_cast<const char*>(data), take);
        return Text.size() < TextReadLimit;
    }
    std::string Text;
    bool Refused = false;
};

// The whole body of the first read, or empty on any failure.
bool FetchText(const xNarrowString& url, std::string& text)
{
    KLOG("downloading %s", url.Begin());
    std::string path;
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return false;
    TextSink sink;
    HttpBodyEnd end = connection->Get(path, std::string(), sink);
    if (end == HttpBodyEnd::ReadFailed) {
        KLOG_ERROR("read data failed");
        return false;
    }
    if (end == HttpBodyEnd::RequestFailed || sink.Refused)
        return false;
    text = sink.Text;
    return true;
}

// Stores a range body into the temporary file in large writes; counts only what was written.
class FileSink : public HttpBodySink
{
public:
    FileSink(FileHandle& file, uint64_t length, int64_t remoteSize, std::atomic<uint64_t>& counter)
        : File_(file), Length_(length), RemoteSize_(remoteSize), Counter_(counter)
    {
    }
    bool Accept(int status, const std::string& contentRange) override
    {
        Failed_ = !IsRangeResponseUsable(status, contentRange, 0, Length_, RemoteSize_);
        return !Failed_;
    }
    bool Receive(const uint8_t* data, size_t count) override
    {
        if (Failed_)
            return false;
        if (count > Length_ - Received_) {
            Failed_ = true;  // more than asked for: the response is not the range
            return false;
        }
        Received_ += count;
        while (count > 0) {
            if (Buffer_.empty())
                Buffer_.reserve(size_t(std::min<uint64_t>(Length_, FileWriteBlock)));
            size_t take = std::min(count, Buffer_.capacity() - Buffer_.size());
            Buffer_.insert(Buffer_.end(), data, data + take);
            data += take;
            count -= take;
            if (Buffer_.size() == Buffer_.capacity() && !Flush())
                return false;
        }
        return true;
    }
    // Writes what is still gathered; false when a write failed (now or before).
    bool Flush()
    {
        if (WriteFailed_)
            return false;
        if (Buffer_.empty())
            return true;
        if (!File_.Seek(Written_) || !File_.Write(Buffer_.data(), int64_t(Buffer_.size()))) {
            KLOG_ERROR("An exception happens when write data to file");
            WriteFailed_ = Failed_ = true;
            return false;
        }
        Written_ += Buffer_.size();
        Counter_.fetch_add(Buffer_.size());
        Buffer_.clear();
        return true;
    }
    bool Failed() const { return Failed_; }
    uint64_t Written() const { return Written_; }

private:
    FileHandle& File_;
    uint64_t Length_;
    int64_t RemoteSize_;
    std::atomic<uint64_t>& Counter_;
    std::vector<uint8_t> Buffer_;
    uint64_t Received_ = 0;
    uint64_t Written_ = 0;
    bool Failed_ = false;
    bool WriteFailed_ = false;
};

// Fetches bytes 0 .. length-1 into the file; true when every byte was written.
bool ReceiveRangeToFile(HttpConnection& connection, FileHandle& file, const std::string& path,
                        uint64_t length, std::atomic<uint64_t>& counter)
{
    std::string lastText = std::to_string(length - 1);
    if (length == 0) {
        // Nothing to fetch: the empty file is complete as it stands.
        KLOG("Finished BLock, start pos: %d, end pos: %s.", 0, lastText.c_str());
        return true;
    }
    FileSink sink(file, length, int64_t(length), counter);
    HttpBodyEnd end = connection.Get(path, RangeHeaderText(0, length), sink);
    if (end == HttpBodyEnd::ReadFailed)
        KLOG_ERROR("read data failed");
    else if (end == HttpBodyEnd::Complete)
        KLOG("Finished BLock, start pos: %d, end pos: %s.", 0, lastText.c_str());
    bool flushed = sink.Flush();
    return end == HttpBodyEnd::Complete && flushed && !sink.Failed() && sink.Written() == length;
}

// Creates folder + name + ".td", then name + "_<i>.td" for a bounded number of i.
bool CreateTemporaryFile(StagedFile& file, const xString& folder, const std::string& name, std::string& temporaryName)
{
    const xString destination = folder + Utf8ToUtf16(ToNarrow(name));
    for (int attempt = -1; attempt < TemporaryNameAttempts; ++attempt) {
        temporaryName = TemporaryFileName(name, attempt);
        if (file.Create(destination, folder + Utf8ToUtf16(ToNarrow(temporaryName)), ShareRead))
            return true;
    }
    KLOG_ERROR("Could not create a temporary download file for %s", name.c_str());
    return false;
}

class RangeBufferSink : public HttpBodySink
{
public:
    RangeBufferSink(ByteVector& out, uint64_t start, uint64_t length, int64_t remoteSize,
                    std::atomic<uint64_t>* received)
        : Out_(out), Start_(start), Length_(length), RemoteSize_(remoteSize), Received_(received)
    {
    }
    bool Accept(int status, const std::string& contentRange) override
    {
        Failed_ = !IsRangeResponseUsable(status, contentRange, Start_, Length_, RemoteSize_);
        return !Failed_;
    }
    bool Receive(const uint8_t* data, size_t count) override
    {
        if (Failed_ || count > Length_ - Counter) {
            Failed_ = true;
            return false;
        }
        std::memcpy(Out_.Data() + Counter, data, count);
        Counter += count;
        if (Received_)
            Received_->fetch_add(count);
        return true;
    }
    uint64_t Counter = 0;

private:
    ByteVector& Out_;
    uint64_t Start_;
    uint64_t Length_;
    int64_t RemoteSize_;
    std::atomic<uint64_t>* Received_;
    bool Failed_ = false;
};

// HEAD request: the Content-Length of a 2xx answer; -1 otherwise.
int64_t QueryContentLength(HttpConnection& connection, const std::string& path)
{
    HttpHeadResult head = connection.Head(path);
    return head.Status >= 200 && head.Status <= 299 ? head.ContentLength : -1;
}

// Opens a connection and asks the remote size with a HEAD request (logged as "file size"); none
// when either fails, which ends the caller's operation without a file or bytes.
std::unique_ptr<HttpConnection> OpenWithRemoteSize(const xNarrowString& url, std::string& path, int64_t& size)
{
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return nullptr;
    size = QueryContentLength(*connection, path);
    if (size == -1)
        return nullptr;
    KLOG("file size: %s", std::to_string(size).c_str());
    return connection;
}

}  // namespace

void SetDownloadTimeouts(const DownloadTimeouts& timeouts)
{
    gConnectSeconds = timeouts.ConnectSeconds;
    gStallSeconds = timeouts.StallSeconds;
}

DownloadTimeouts GetDownloadTimeouts()
{
    return DownloadTimeouts{gConnectSeconds.load(), gStallSeconds.load()};
}

xNarrowString DownloadText(const xNarrowString& url)
{
    std::string text;
    if (!FetchText(url, text))
        return xNarrowString();
    return ToNarrow(FirstLineOf(text));
}

xNarrowString DownloadTextAll(const xNarrowString& url)
{
    std::string text;
    if (!FetchText(url, text))
        return xNarrowString();
    return ToNarrow(text);
}

void DownloadFile(const xNarrowString& url, std::atomic<uint64_t>* progress, uint64_t* sizeOut)
{
    DownloadFileTo(LauncherFolder(), url, progress, sizeOut);
}

void DownloadFileTo(const xString& folder, const xNarrowString& url, std::atomic<uint64_t>* progress,
                    uint64_t* sizeOut)
{
    KLOG("downloading %s", url.Begin());
    std::string path;
    int64_t size = -1;
    std::unique_ptr<HttpConnection> connection = OpenWithRemoteSize(url, path, size);
    if (!connection)
        return;

    std::string name = FileNameFromUrl(ToStd(url));
    if (name.empty()) {
        KLOG_ERROR("Get file name failed.");
        return;
    }
    std::string temporaryName;
    StagedFile file(StagedFile::Leftover::Keep);  // an unfinished file stays; a later call creates it anew
    if (!CreateTemporaryFile(file, folder, name, temporaryName) || !file.File()->SetLength(uint64_t(size)))
        return;
    KLOG("file created: %s", temporaryName.c_str());
    if (sizeOut)
        *sizeOut = uint64_t(size);

    std::atomic<uint64_t> localCounter{0};
    std::atomic<uint64_t>& counter = progress ? *progress : localCounter;
    counter = 0;
    if (!ReceiveRangeToFile(*connection, *file.File(), path, uint64_t(size), counter))
        return;

    file.Commit();
    KLOG("renaming %s to %s", temporaryName.c_str(), name.c_str());
    if (GetFileSystem().FileExists(folder + Utf8ToUtf16(ToNarrow(name))))
        KLOG("file : %s finish.\n", name.c_str());
    else
        KLOG("file : %s don't exist", name.c_str());
}

RemoteFileInfo QueryRemoteFile(const xNarrowString& url)
{
    RemoteFileInfo info;
    std::string path;
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return info;
    HttpHeadResult head = connection->Head(path);
    info.Status = head.Status;
    info.Size = head.ContentLength;
    return info;
}

void DownloadRangeToBuffer(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                           std::atomic<uint64_t>* received)
{
    std::string path;
    int64_t size = -1;
    std::unique_ptr<HttpConnection> connection = OpenWithRemoteSize(url, path, size);
    if (!connection)
        return;

    out.Resize(0);
    out.Resize(size_t(length));
    RangeBufferSink sink(out, start, length, size, received);
    std::string lastText = std::to_string(start + length - 1);
    HttpBodyEnd end = length == 0 ? HttpBodyEnd::Complete
                                  : connection->Get(path, RangeHeaderText(start, length), sink);
    if (end == HttpBodyEnd::ReadFailed)
        KLOG_ERROR("read data failed");
    else if (end == HttpBodyEnd::Complete)
        KLOG("start position: %s   block end: %s  finish.", std::to_string(start).c_str(), lastText.c_str());
    if (sink.Counter == uint64_t(size))
        KLOG("file buffer complete");
}
