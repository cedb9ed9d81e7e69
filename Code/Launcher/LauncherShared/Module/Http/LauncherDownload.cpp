// The downloader's steps and log lines; the HTTP client itself sits behind HttpConnection.
#include "Launcher/LauncherShared/Module/Http/LauncherDownload.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/StagedFile.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFiles.h"
#include "Launcher/LauncherShared/Module/Http/LauncherDownloadTransport.h"
#include "Launcher/LauncherShared/Module/Http/RangeAnswer.h"
#include "Launcher/LauncherShared/Module/Http/TransferRateLimit.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t TextReadLimit = 2047;           // DownloadTextAll: one 2048-byte read, the last byte a zero
// Store reserves min(file length, this) bytes, so a 300-byte file is written in one 300-byte
// write, while a 5 MiB file goes out as five 1 MiB writes.
constexpr size_t FileWriteBlock = 1024 * 1024;   // bytes gathered before each file write
// CreateTemporaryFile counts its attempts from -1 up to this value, so 101 names are tried in all.
constexpr int TemporaryNameAttempts = 100;       // "_0" .. "_99" after the plain name

// These are process-wide limits, stored as atomics so any thread may change them through
// SetDownloadTimeouts. Each connection that OpenDownloadConnection opens takes the values that are
// current at that moment. gServiceCallSeconds is only stored and read back in this file.
std::atomic<uint32_t> gConnectSeconds{DownloadTimeouts().ConnectSeconds};
std::atomic<uint32_t> gMinimumBytesPerSecond{DownloadTimeouts().MinimumBytesPerSecond};
std::atomic<uint32_t> gSpeedWindowSeconds{DownloadTimeouts().SpeedWindowSeconds};
// This is the longest first line DownloadText accepts. SetDownloadTextLimit changes it, and the
// change applies to the next call.
std::atomic<uint64_t> gTextLimit{kDefaultTextLimit};
std::atomic<uint32_t> gServiceCallSeconds{DownloadTimeouts().ServiceCallSeconds};

// The copy takes every character between Begin and End, rather than stopping at the first zero
// byte.
std::string ToStd(const xNarrowString& text)
{
    return std::string(text.Begin(), text.End());
}

xNarrowString ToNarrow(const std::string& text)
{
    return xNarrowString(text.data(), uint32_t(text.size()));
}

// The request path is written to `path`. The result is null when the URL does not split or no
// connection opens, and every connection returned carries the speed cap.
std::unique_ptr<HttpConnection> OpenConnection(const xNarrowString& url, std::string& path)
{
    return OpenDownloadConnection(ToStd(url), path);
}

// Keeps the body up to `limit` bytes plus one (which tells a body that was cut); with
// `firstLineOnly` it stops once a line end came.
class TextSink : public HttpBodySink
{
public:
    TextSink(size_t limit, bool firstLineOnly) : Limit_(limit), FirstLineOnly_(firstLineOnly) {}
    // Any status outside 2xx marks the answer refused and declines the body. Status is kept so
    // that FetchText can tell 404 and 410 apart from other errors.
    bool Accept(int status, const std::string&) override
    {
        Status = status;
        Refused = status < 200 || status > 299;
        return !Refused;
    }
    bool Receive(const uint8_t* data, size_t count) override
    {
        // The subtraction cannot wrap, because Receive returns false once the size passes Limit_.
        // With limit 4 and pieces of 3 and 5 bytes, the text grows to 3 bytes, then to 5 (3 +
        // min(5, 2)), and the body stops.
        size_t take = std::min(count, Limit_ + 1 - Text.size());
        Text.append(reinterpret_cast<const char*>(data), take);
        // Only the bytes kept are searched, so a line end beyond the cut does not count. Bytes
        // after the line end in the same piece are kept too; DownloadText's line cut removes them.
        if (FirstLineOnly_ && std::memchr(data, '\n', take))
            return false;
        // True asks for more. Once Text holds Limit_ + 1 bytes, the body is stopped, and that
        // extra byte shows the body was longer than the limit.
        return Text.size() <= Limit_;
    }
    std::string Text;
    int Status = 0;
    bool Refused = false;

private:
    size_t Limit_;
    bool FirstLineOnly_;
};

void LogTooSlow(const xNarrowString& url)
{
    // The message shows the rule as it stands now, read from the same atomics that new connections
    // use.
    KLOG_ERROR("%s: the server sent under %u bytes a second for %u s; giving up the request", url.Begin(),
               gMinimumBytesPerSecond.load(), gSpeedWindowSeconds.load());
}

// The body up to `limit` bytes plus one (up to its first line end with `firstLineOnly`); false on
// any failure.
bool FetchText(const xNarrowString& url, size_t limit, bool firstLineOnly, std::string& text, FetchResult& result)
{
    KLOG("downloading %s", url.Begin());
    std::string path;
    // Unreachable remains the result for a URL that does not split, a connection that does not
    // open, and a RequestFailed end whose status was not an error.
    result = FetchResult::Unreachable;
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return false;
    TextSink sink(limit, firstLineOnly);
    HttpBodyEnd end = connection->Get(path, std::string(), sink);
    // Read failures are checked before the status, so a broken body is reported as Incomplete or
    // TooSlow (through FetchResultOf) and never as success.
    if (end == HttpBodyEnd::ReadFailed || end == HttpBodyEnd::TooSlow) {
        KLOG_ERROR("read data failed");
        if (end == HttpBodyEnd::TooSlow)
            LogTooSlow(url);
        result = FetchResultOf(end);
        return false;
    }
    if (sink.Refused) {
        result = sink.Status == 404 || sink.Status == 410 ? FetchResult::NotFound : FetchResult::Refused;
        return false;
    }
    // This is reached only when no error status came, for example when the request failed before
    // any answer arrived; the result stays Unreachable.
    if (end == HttpBodyEnd::RequestFailed)
        return false;
    // The text may hold limit + 1 bytes, or bytes after the first line end; both callers cut it
    // themselves.
    text = sink.Text;
    result = FetchResult::Complete;
    return true;
}

// Stores the body into the temporary file in large writes; counts only what was written.
class FileSink : public RangeReceiver
{
public:
    // The base is given start 0, so the body must begin at the file's first byte.
    FileSink(FileHandle& file, uint64_t length, std::atomic<uint64_t>& counter)
        : RangeReceiver(0, length), File_(file), Length_(length), Counter_(counter)
    {
    }
    // Writes what is still gathered; false when a write failed (now or before).
    bool Flush()
    {
        // Once a write has failed, every later Flush fails without writing. Store then stops the
        // transfer, and ReceiveRangeToFile reports WriteFailed.
        if (WriteFailed_)
            return false;
        if (Buffer_.empty())
            return true;
        // The offset is Written_, the count of bytes already on disk, so each write follows the
        // one before it. Gathered bytes count as written only after this call succeeds.
        if (!File_.WriteAt(Written_, Buffer_.data(), int64_t(Buffer_.size()))) {
            KLOG_ERROR("An exception happens when write data to file");
            WriteFailed_ = true;
            return false;
        }
        Written_ += Buffer_.size();
        Buffer_.clear();
        return true;
    }
    bool WriteFailed() const { return WriteFailed_; }
    uint64_t Written() const { return Written_; }

protected:
    bool Store(const uint8_t* data, size_t count) override
    {
        // Because progress is counted before the bytes reach the disk, the counter can include
        // bytes whose write then fails.
        Counter_.fetch_add(count);  // the progress moves with every piece, not every write
        while (count > 0) {
            // vector::clear keeps the capacity, so this reserve only acts on the first piece. The
            // capacity it sets is then the flush threshold for every later piece.
            if (Buffer_.empty())
                Buffer_.reserve(size_t(std::min<uint64_t>(Length_, FileWriteBlock)));
            // A piece larger than the free room is split inside this loop. For example, a 3 MiB
            // piece with a 1 MiB buffer triggers three flushes.
            size_t take = std::min(count, Buffer_.capacity() - Buffer_.size());
            Buffer_.insert(Buffer_.end(), data, data + take);
            data += take;
            count -= take;
            // A full buffer is written at once. A partly filled one waits for the next piece or
            // for the caller's final Flush.
            if (Buffer_.size() == Buffer_.capacity() && !Flush())
                return false;
        }
        return true;
    }

private:
    FileHandle& File_;
    uint64_t Length_;
    std::atomic<uint64_t>& Counter_;
    std::vector<uint8_t> Buffer_;
    uint64_t Written_ = 0;
    bool WriteFailed_ = false;
};

// Fetches bytes 0 .. length-1 into the file.
FetchResult ReceiveRangeToFile(HttpConnection& connection, FileHandle& file, const std::string& path,
                               uint64_t length, std::atomic<uint64_t>& counter, const xNarrowString& url)
{
    std::string lastText = std::to_string(length - 1);
    if (length == 0) {
        // Nothing to fetch: the empty file is complete as it stands.
        KLOG("Finished BLock, start pos: %d, end pos: %s.", 0, lastText.c_str());
        return FetchResult::Complete;
    }
    FileSink sink(file, length, counter);
    // This makes a single GET for bytes 0 .. length-1. Whether the answer is usable is decided by
    // RangeReceiver::Accept through the sink.
    HttpBodyEnd end = connection.Get(path, RangeHeaderText(0, length), sink);
    // The tail still in the buffer is written whatever way the body ended, so Written() is final
    // before the result is judged.
    bool flushed = sink.Flush();
    // Complete needs all three conditions: every asked byte taken, the last write done, and the
    // byte count on disk equal to length.
    if (sink.Whole() && flushed && sink.Written() == length) {
        KLOG("Finished BLock, start pos: %d, end pos: %s.", 0, lastText.c_str());
        return FetchResult::Complete;
    }
    // A write failure is checked first, since in that case the sink stopped the transfer itself
    // and the transport's end says nothing about the server.
    if (sink.WriteFailed())
        return FetchResult::WriteFailed;
    if (end == HttpBodyEnd::ReadFailed || end == HttpBodyEnd::TooSlow)
        KLOG_ERROR("read data failed");
    if (end == HttpBodyEnd::TooSlow)
        LogTooSlow(url);
    // If the sink took every byte but the file did not get them all, the result is Incomplete. Any
    // other sink result is passed on unchanged.
    return sink.Result(end) == FetchResult::Complete ? FetchResult::Incomplete : sink.Result(end);
}

// Creates folder + name + ".td", then name + "_<i>.td" for a bounded number of i (readers may
// share it).
bool CreateTemporaryFile(StagedFile& file, const xString& folder, const std::string& name, std::string& temporaryName)
{
    // The final path is the same for every attempt; only the temporary name changes.
    const xString destination = folder + Utf8ToUtf16(ToNarrow(name));
    // Attempt -1 yields the plain temporary name and 0 .. 99 the numbered ones. Each failed Create
    // moves on to the next name. ShareRead lets readers open the file while it is being written.
    for (int attempt = -1; attempt < TemporaryNameAttempts; ++attempt) {
        temporaryName = TemporaryFileName(name, attempt);
        if (file.Create(destination, folder + Utf8ToUtf16(ToNarrow(temporaryName)), ShareRead))
            return true;
    }
    KLOG_ERROR("Could not create a temporary download file for %s", name.c_str());
    return false;
}

// This sink copies the asked range into a memory buffer. It serves DownloadRangeToBuffer and
// DownloadRangeOfSize.
class RangeBufferSink : public RangeReceiver
{
public:
    // `size`: the file's size as the caller knows it (UINT64_MAX: not known); a 206 that gives
    // the file another total is refused.
    RangeBufferSink(ByteVector& out, uint64_t start, uint64_t length, std::atomic<uint64_t>* received,
                    uint64_t size = UINT64_MAX)
        : RangeReceiver(start, length), Out_(out), Received_(received), Size_(size)
    {
    }
    bool Accept(int status, const std::string& contentRange) override
    {
        uint64_t total = 0;
        // Only a 206 whose Content-Range total parses and differs from Size_ is caught here. A
        // 200, an unparsable total or an unknown Size_ go on to the usual check. For example, with
        // size 1000, an answer of "bytes 0-99/1200" records 1200 and is refused.
        if (status == 206 && Size_ != UINT64_MAX && ParseContentRangeTotal(contentRange, total) && total != Size_) {
            OtherSize_ = total;
            // Passing status 0 makes the base record the answer as refused, so Receive drops the
            // body and Result reports Refused.
            RangeReceiver::Accept(0, contentRange);  // refused
            return false;
        }
        return RangeReceiver::Accept(status, contentRange);
    }
    // The total size a refused answer gave the file (0: none).
    uint64_t OtherSize() const { return OtherSize_; }

protected:
    bool Store(const uint8_t* data, size_t count) override
    {
        // Taken() is the count of bytes stored before this piece, so the copy lands right after
        // them. RangeReceiver::Receive caps count at the remaining length, which keeps the copy
        // within the length that Out_ was sized to.
        std::memcpy(Out_.Data() + Taken(), data, count);
        if (Received_)
            Received_->fetch_add(count);
        return true;
    }

private:
    ByteVector& Out_;
    std::atomic<uint64_t>* Received_;
    uint64_t Size_;
    uint64_t OtherSize_ = 0;
};

// Opens a connection and asks the remote size with a HEAD request (logged as "file size"); none
// when either fails, which ends the caller's operation without a file or bytes. `failure` says
// how: no answer or no size (Unreachable), an error status (Refused, NotFound for 404 and 410).
std::unique_ptr<HttpConnection> OpenWithRemoteSize(const xNarrowString& url, std::string& path, int64_t& size,
                                                   FetchResult& failure)
{
    // Unreachable covers three cases: no connection, a HEAD with no status, and a 2xx answer
    // without a Content-Length.
    failure = FetchResult::Unreachable;
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return nullptr;
    HttpHeadResult head = connection->Head(path);
    // A 2xx answer with no Content-Length leaves size at -1, so no connection is returned and
    // failure stays Unreachable.
    const bool success = head.Status >= 200 && head.Status <= 299;
    size = success ? head.ContentLength : -1;
    // A status of 0 means no answer came; only a real error status is logged and classified.
    if (head.Status != 0 && !success) {
        KLOG_ERROR("%s: the server answered %d", url.Begin(), head.Status);
        failure = head.Status == 404 || head.Status == 410 ? FetchResult::NotFound : FetchResult::Refused;
    }
    if (size == -1)
        return nullptr;
    KLOG("file size: %s", std::to_string(size).c_str());
    return connection;
}

std::string SizeText(uint64_t bytes)
{
    return std::to_string(bytes);
}

// This is each thread's stop flag. CappedSink copies it when it is built, so a transfer keeps the
// flag of the thread that started it.
thread_local const std::atomic<bool>* tTransferStop = nullptr;

// Hands every body piece on only once the process's speed cap has room for it, and ends the
// transfer when the starting thread's stop request (SetThreadTransferStop) comes.
class CappedSink : public HttpBodySink
{
public:
    explicit CappedSink(HttpBodySink& inner) : Inner_(inner), Stop_(tTransferStop) {}
    bool Accept(int status, const std::string& contentRange) override { return Inner_.Accept(status, contentRange); }
    void Location(const std::string& location) override { Inner_.Location(location); }
    void Validators(const std::string& etag, const std::string& lastModified) override
    {
        Inner_.Validators(etag, lastModified);
    }
    void ContentType(const std::string& contentType) override { Inner_.ContentType(contentType); }
    // The stop flag is tested before the inner sink, so the thread's stop ends a transfer even
    // while the inner sink still wants bytes.
    bool Cancelled() override { return (Stop_ && Stop_->load()) || Inner_.Cancelled(); }
    bool Receive(const uint8_t* data, size_t count) override
    {
        // Take is handed Cancelled as its stop test. When Take returns false, the piece is not
        // passed on and the transfer ends.
        if (Cancelled() || !DownloadRateLimit().Take(count, [this] { return Cancelled(); }))
            return false;
        return Inner_.Receive(data, count);
    }

private:
    HttpBodySink& Inner_;
    const std::atomic<bool>* Stop_;
};

// A download connection: its bodies come under the speed cap (HEAD answers have none).
class CappedConnection : public HttpConnection
{
public:
    explicit CappedConnection(std::unique_ptr<HttpConnection> inner) : Inner_(std::move(inner)) {}
    // HEAD passes straight through, since it has no body to cap.
    HttpHeadResult Head(const std::string& path) override { return Inner_->Head(path); }
    HttpBodyEnd Get(const std::string& path, const std::string& extraHeader, HttpBodySink& sink) override
    {
        // The wrapper lives only for this call and refers to the caller's sink, which must outlive
        // the Get.
        CappedSink capped(sink);
        return Inner_->Get(path, extraHeader, capped);
    }
    HttpBodyEnd Post(const std::string& path, const std::string& body, HttpBodySink& sink) override
    {
        CappedSink capped(sink);
        return Inner_->Post(path, body, capped);
    }

private:
    std::unique_ptr<HttpConnection> Inner_;
};

}  // namespace

void SetThreadTransferStop(const std::atomic<bool>* stop)
{
    // Only the calling thread's slot changes; transfers already running keep the pointer they
    // copied. The atomic must outlive every transfer that this thread starts while it is set.
    tTransferStop = stop;
}

void SetDownloadSpeedLimit(uint64_t bytesPerSecond)
{
    // The log line is written only when the cap changes, so setting the same value again adds
    // nothing.
    if (bytesPerSecond != DownloadRateLimit().Rate())
        KLOG("Download speed cap: %s", bytesPerSecond == 0 ? "none" : (SizeText(bytesPerSecond) + " bytes a second").c_str());
    DownloadRateLimit().SetRate(bytesPerSecond);
}

uint64_t GetDownloadSpeedLimit()
{
    return DownloadRateLimit().Rate();
}

bool ParseRateText(const xNarrowString& text, uint64_t& bytesPerSecond)
{
    std::string rate = ToStd(text);
    uint64_t unit = 1;
    // For example, "500K" ends in K, so unit is 1024; the K is removed and the result is 500 x
    // 1024 = 512000. "2M" gives 2097152.
    if (!rate.empty() && (rate.back() == 'K' || rate.back() == 'k'))
        unit = 1024;
    else if (!rate.empty() && (rate.back() == 'M' || rate.back() == 'm'))
        unit = 1024 * 1024;
    if (unit != 1)
        rate.pop_back();
    // A lone "K" leaves empty text and fails. Signs, spaces, decimals and more than 12 digits also
    // fail, which keeps stoull within range.
    if (rate.empty() || rate.size() > 12 || rate.find_first_not_of("0123456789") != std::string::npos)
        return false;
    bytesPerSecond = std::stoull(rate) * unit;  // at most 10^12 x 2^20: no overflow
    return true;
}

std::unique_ptr<HttpConnection> OpenDownloadConnection(const std::string& url, std::string& path)
{
    HttpUrl parts;
    if (!SplitHttpUrl(url, parts))
        return nullptr;
    path = parts.Path;
    // The timeouts are read afresh for each connection, so a change affects only later requests.
    std::unique_ptr<HttpConnection> connection = OpenHttpConnection(
        parts, TransportTimeouts{gConnectSeconds.load(), gMinimumBytesPerSecond.load(), gSpeedWindowSeconds.load()});
    if (!connection)
        return nullptr;
    return std::make_unique<CappedConnection>(std::move(connection));
}

FetchResult FetchResultOf(HttpBodyEnd end)
{
    switch (end) {
    case HttpBodyEnd::Complete: return FetchResult::Complete;
    // Stopped means a sink ended the body. Here that counts as Refused, while DownloadRanges maps
    // Stopped to Incomplete itself.
    case HttpBodyEnd::Stopped: return FetchResult::Refused;
    case HttpBodyEnd::ReadFailed: return FetchResult::Incomplete;
    case HttpBodyEnd::RequestFailed: return FetchResult::Unreachable;
    case HttpBodyEnd::TooSlow: return FetchResult::TooSlow;
    }
    // This line is reached only for a value outside the listed cases.
    return FetchResult::Incomplete;
}

bool RangeReceiver::Accept(int status, const std::string& contentRange)
{
    // The check also sets Skip_, the count of body bytes before Start_ that the answer carries.
    // This is how a 200 answer with the whole body still yields the asked range.
    Refused_ = !RangeAnswerUsable(status, contentRange, Start_, Skip_);
    return !Refused_;
}

bool RangeReceiver::Receive(const uint8_t* data, size_t count)
{
    if (Refused_ || Failed_)
        return false;
    // For example, with Skip_ at 500 and pieces of 300 and 400 bytes, the first piece is dropped
    // whole (leaving Skip_ at 200), and the second loses 200 bytes and hands on the other 200.
    size_t skipped = size_t(std::min<uint64_t>(Skip_, count));
    Skip_ -= skipped;
    data += skipped;
    count -= skipped;
    // Bytes beyond Length_ are dropped, so Store never gets more than was asked.
    size_t take = size_t(std::min<uint64_t>(count, Length_ - Taken_));
    if (take && !Store(data, take)) {
        Failed_ = true;
        return false;
    }
    Taken_ += take;
    // Returning false once the range is full ends the body early; Result still counts it as
    // Complete, because it checks Whole() first.
    return Taken_ < Length_;  // stop once every asked byte is in
}

FetchResult RangeReceiver::Result(HttpBodyEnd end) const
{
    // Whole is checked first, so a body the sink itself ended after taking every byte is Complete
    // whatever end the transport reports.
    if (Whole())
        return FetchResult::Complete;
    if (Failed_)
        return FetchResult::WriteFailed;
    if (Refused_)
        return FetchResult::Refused;
    // A body that ended normally without every byte is Incomplete; any other end is mapped through
    // FetchResultOf.
    return end == HttpBodyEnd::Complete ? FetchResult::Incomplete : FetchResultOf(end);
}

const char* FetchResultText(FetchResult result)
{
    switch (result) {
    case FetchResult::Complete: return "complete";
    case FetchResult::Unreachable: return "the server could not be reached or did not say the size";
    case FetchResult::Refused: return "the server's answer was an error or not the bytes asked for";
    case FetchResult::NotFound: return "the server has no such file";
    case FetchResult::TooSlow: return "the server sent too slowly";
    case FetchResult::Incomplete: return "the answer ended early";
    case FetchResult::TooLarge: return "the file is larger than allowed";
    case FetchResult::Rejected: return "the bytes that came do not match what was expected";
    case FetchResult::WriteFailed: return "the file could not be written";
    case FetchResult::NoSpace: return "not enough free disk space";
    case FetchResult::Stopped: return "stopped";
    }
    return "unknown";
}

void SetDownloadTimeouts(const DownloadTimeouts& timeouts)
{
    // The new values take effect for connections opened after this call; running transfers keep
    // the values they started with.
    gConnectSeconds = timeouts.ConnectSeconds;
    gMinimumBytesPerSecond = timeouts.MinimumBytesPerSecond;
    gSpeedWindowSeconds = timeouts.SpeedWindowSeconds;
    gServiceCallSeconds = timeouts.ServiceCallSeconds;
}

DownloadTimeouts GetDownloadTimeouts()
{
    DownloadTimeouts timeouts;
    timeouts.ConnectSeconds = gConnectSeconds.load();
    timeouts.MinimumBytesPerSecond = gMinimumBytesPerSecond.load();
    timeouts.SpeedWindowSeconds = gSpeedWindowSeconds.load();
    timeouts.ServiceCallSeconds = gServiceCallSeconds.load();
    return timeouts;
}

bool ParseSpeedRule(const xNarrowString& text, DownloadTimeouts& timeouts)
{
    std::string rule = ToStd(text);
    size_t slash = rule.find('/');
    // The text is refused when it has no slash, an empty side, a non-digit, a second slash, more
    // than 9 digits of bytes or more than 6 digits of seconds. These digit limits keep both
    // numbers within uint32_t. For example, "1024/30" passes, and "1024/0" passes this check but
    // is refused below.
    if (slash == std::string::npos || slash == 0 || slash + 1 == rule.size() ||
        rule.find_first_not_of("0123456789/") != std::string::npos || rule.find('/', slash + 1) != std::string::npos ||
        slash > 9 || rule.size() - slash - 1 > 6)
        return false;
    uint32_t bytes = uint32_t(std::stoul(rule.substr(0, slash)));
    uint32_t seconds = uint32_t(std::stoul(rule.substr(slash + 1)));
    if (seconds == 0)
        return false;
    timeouts.MinimumBytesPerSecond = bytes;
    timeouts.SpeedWindowSeconds = seconds;
    return true;
}

xNarrowString DownloadText(const xNarrowString& url)
{
    FetchResult ignored;
    return DownloadText(url, ignored);
}

xNarrowString DownloadText(const xNarrowString& url, FetchResult& result)
{
    // The clamp keeps TextSink's Limit_ + 1 from wrapping when size_t is narrower than 64 bits.
    const size_t limit = size_t(std::min<uint64_t>(gTextLimit.load(), SIZE_MAX - 1));
    std::string text, line;
    // With firstLineOnly set, the body stops at the first piece that holds a line end.
    if (!FetchText(url, limit, true, text, result))
        return xNarrowString();
    // The fetched text may be limit + 1 bytes long. The line must end within the limit, otherwise
    // it is refused rather than shortened.
    if (!FirstWholeLine(text, limit, line)) {
        KLOG_ERROR("%s: its first line is longer than %s bytes or holds a NUL character; refused", url.Begin(),
                   SizeText(limit).c_str());
        result = FetchResult::Rejected;
        return xNarrowString();
    }
    return ToNarrow(line);
}

xNarrowString DownloadTextAll(const xNarrowString& url)
{
    std::string text;
    FetchResult ignored;
    // TextSink can keep 2048 bytes (the limit plus one); substr drops that last byte, so at most
    // 2047 bytes are returned.
    if (!FetchText(url, TextReadLimit, false, text, ignored))
        return xNarrowString();
    return ToNarrow(text.substr(0, TextReadLimit));
}

void SetDownloadTextLimit(uint64_t bytes)
{
    gTextLimit = bytes;
}

void DownloadFile(const xNarrowString& url, std::atomic<uint64_t>* progress, uint64_t* sizeOut)
{
    DownloadFileTo(LauncherFolder(), url, progress, sizeOut);
}

void DownloadFileTo(const xString& folder, const xNarrowString& url, std::atomic<uint64_t>* progress,
                    uint64_t* sizeOut)
{
    // The default rules set no size cap, no content check and a counter reset to 0; the result is
    // discarded.
    DownloadFileChecked(folder, url, FileFetchRules(), progress, sizeOut);
}

FetchResult DownloadFileChecked(const xString& folder, const xNarrowString& url, const FileFetchRules& rules,
                                std::atomic<uint64_t>* progress, uint64_t* sizeOut)
{
    KLOG("downloading %s", url.Begin());
    std::string path;
    int64_t size = -1;
    FetchResult failure = FetchResult::Unreachable;
    // The HEAD answer's size decides the size cap check, the free-space check, the temporary
    // file's length and the range that is asked for.
    std::unique_ptr<HttpConnection> connection = OpenWithRemoteSize(url, path, size, failure);
    if (!connection)
        return failure;

    std::string name = FileNameFromUrl(ToStd(url));
    if (name.empty()) {
        KLOG_ERROR("Get file name failed.");
        return FetchResult::Refused;
    }
    // A size that cannot be right is refused before a file of that size is made.
    if (uint64_t(size) > rules.MaxSize) {
        KLOG_ERROR("%s is larger than the limit of %s bytes (the server says %s)", name.c_str(),
                   SizeText(rules.MaxSize).c_str(), SizeText(uint64_t(size)).c_str());
        return FetchResult::TooLarge;
    }
    // The whole file's size must fit in the free space before the temporary file is made.
    uint64_t free = FreeDiskBytes(folder);
    if (free < uint64_t(size)) {
        KLOG_ERROR("Not enough free disk space for %s in %s: %s bytes needed, %s free", name.c_str(),
                   Utf16ToUtf8(folder).Begin(), SizeText(uint64_t(size)).c_str(), SizeText(free).c_str());
        return FetchResult::NoSpace;
    }
    std::string temporaryName;
    StagedFile file(StagedFile::Leftover::Keep);  // an unfinished file stays; a later call starts it anew
    // SetLength gives the temporary file its full length before any byte arrives; the writes then
    // fill it from offset 0.
    if (!CreateTemporaryFile(file, folder, name, temporaryName) || !file.File()->SetLength(uint64_t(size)))
        return FetchResult::WriteFailed;
    KLOG("file created: %s", temporaryName.c_str());
    if (sizeOut)
        *sizeOut = uint64_t(size);
    if (rules.SizeKnown)
        rules.SizeKnown->store(uint64_t(size));

    std::atomic<uint64_t> localCounter{0};
    // Without a caller counter, the bytes are counted in localCounter, which nobody reads.
    std::atomic<uint64_t>& counter = progress ? *progress : localCounter;
    // Without KeepCount, the counter restarts at 0 for this fetch, even when it is the caller's
    // own counter.
    if (!rules.KeepCount)
        counter = 0;
    FetchResult result = ReceiveRangeToFile(*connection, *file.File(), path, uint64_t(size), counter, url);
    // The file is closed before Discard, Accept or Commit, so it is no longer open when it is
    // deleted, inspected or moved.
    file.File()->Close();
    if (result == FetchResult::WriteFailed) {
        // A full disk: the partial file only takes the space another program may need.
        file.Discard();
        return result;
    }
    if (result != FetchResult::Complete)
        return result;
    // Accept sees the complete temporary file. When it returns false, the temporary file is
    // deleted and the final file stays as it was.
    if (rules.Accept && !rules.Accept(file.TemporaryPath())) {
        file.Discard();
        KLOG_ERROR("%s was refused; the file in place stays as it was", name.c_str());
        return FetchResult::Rejected;
    }

    file.Commit();
    KLOG("renaming %s to %s", temporaryName.c_str(), name.c_str());
    // This check only chooses between two log lines; the result is Complete either way.
    if (GetFileSystem().FileExists(folder + Utf8ToUtf16(ToNarrow(name))))
        KLOG("file : %s finish.\n", name.c_str());
    else
        KLOG("file : %s don't exist", name.c_str());
    return FetchResult::Complete;
}

FetchResult DownloadRangeToBuffer(const xNarrowString& url, uint64_t start, uint64_t length, ByteVector& out,
                                  std::atomic<uint64_t>* received)
{
    std::string path;
    int64_t size = -1;
    FetchResult failure = FetchResult::Unreachable;
    std::unique_ptr<HttpConnection> connection = OpenWithRemoteSize(url, path, size, failure);
    if (!connection)
        return failure;

    // Emptying the buffer before resizing is what leaves bytes that never arrive at zero, as the
    // header states.
    out.Resize(0);
    out.Resize(size_t(length));
    RangeBufferSink sink(out, start, length, received);
    std::string lastText = std::to_string(start + length - 1);
    // A zero length sends no GET, although the HEAD still ran.
    HttpBodyEnd end = length == 0 ? HttpBodyEnd::Complete
                                  : connection->Get(path, RangeHeaderText(start, length), sink);
    FetchResult result = length == 0 ? FetchResult::Complete : sink.Result(end);
    if (end == HttpBodyEnd::ReadFailed || end == HttpBodyEnd::TooSlow)
        KLOG_ERROR("read data failed");
    if (end == HttpBodyEnd::TooSlow)
        LogTooSlow(url);
    if (result == FetchResult::Complete)
        KLOG("start position: %s   block end: %s  finish.", std::to_string(start).c_str(), lastText.c_str());
    // Taken() counts only the range's bytes, so this log line appears only when the range covers
    // the whole file.
    if (sink.Taken() == uint64_t(size))
        KLOG("file buffer complete");
    return result;
}

FetchResult DownloadRangeOfSize(const xNarrowString& url, uint64_t start, uint64_t length, uint64_t size,
                                ByteVector& out, std::atomic<uint64_t>* received)
{
    std::string path;
    // No HEAD is sent; the caller's size is checked instead against the total in a 206 answer's
    // Content-Range.
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return FetchResult::Unreachable;
    out.Resize(0);
    out.Resize(size_t(length));
    // A zero length returns Complete after the connection opens, without sending a request.
    if (length == 0)
        return FetchResult::Complete;
    RangeBufferSink sink(out, start, length, received, size);
    const HttpBodyEnd end = connection->Get(path, RangeHeaderText(start, length), sink);
    // A non-zero OtherSize means the answer was refused because of its total; the result below is
    // then Refused.
    if (sink.OtherSize() != 0)
        KLOG_ERROR("%s: the server now gives the file %s bytes, not the %s it had; it was replaced", url.Begin(),
                   SizeText(sink.OtherSize()).c_str(), SizeText(size).c_str());
    if (end == HttpBodyEnd::ReadFailed || end == HttpBodyEnd::TooSlow)
        KLOG_ERROR("read data failed");
    if (end == HttpBodyEnd::TooSlow)
        LogTooSlow(url);
    const FetchResult result = sink.Result(end);
    if (result == FetchResult::Complete)
        KLOG("start position: %s   block end: %s  finish.", std::to_string(start).c_str(),
             std::to_string(start + length - 1).c_str());
    return result;
}

FetchResult DownloadRanges(const xNarrowString& url, RangeAnswerSink& sink)
{
    std::string path;
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    if (!connection)
        return FetchResult::Unreachable;
    // The sink supplies its own Range header and parses whichever answer form comes, single or
    // multipart.
    const HttpBodyEnd end = connection->Get(path, sink.RangeHeader(), sink);
    if (end == HttpBodyEnd::TooSlow)
        LogTooSlow(url);
    if (sink.AllWhole())
        return FetchResult::Complete;
    // A refused answer is reported only when not every range came whole, so a server that sent
    // everything still yields Complete.
    if (sink.Kind() == RangeAnswerKind::Refused)
        return FetchResult::Refused;
    // The sink stops a body it has no more use for; what is missing then did not come.
    return end == HttpBodyEnd::Complete || end == HttpBodyEnd::Stopped ? FetchResult::Incomplete : FetchResultOf(end);
}

RemoteFileInfo QueryRemoteFile(const xNarrowString& url)
{
    RemoteFileInfo info;
    std::string path;
    std::unique_ptr<HttpConnection> connection = OpenConnection(url, path);
    // With no connection, the info keeps Status 0 and Size -1, the same as a request that got no
    // answer.
    if (!connection)
        return info;
    HttpHeadResult head = connection->Head(path);
    info.Status = head.Status;
    info.Size = head.ContentLength;
    return info;
}
