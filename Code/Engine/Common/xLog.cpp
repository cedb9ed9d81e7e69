// Formatting and dispatch of log lines.
#include "Engine/Common/xLog.h"
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLogDevices.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr size_t MessageBufferSize = 2048;

const char* LevelLabel(int level)
{
    switch (level) {
    case LogLevelVerbose:
    case LogLevelDebug:
    case LogLevelLog:
        // Verbose, Debug and Log share one label. Every label is padded to the same width.
        return "Log:      ";
    case LogLevelWarning:
        return "Warning:  ";
    case LogLevelError:
        return "Error:    ";
    case LogLevelCritical:
        return "Critical: ";
    default:
        // Levels outside the range are rejected in LogPrintfV before a label is needed.
        return "";
    }
}

// The formatted message with its closing newline. A message longer than the usual buffer is
// formatted again into a buffer of its full length, so long lines are never cut.
class FormattedMessage
{
public:
    FormattedMessage(const char* format, va_list args)
    {
        va_list copy;
        // A va_list can be consumed only once, so each formatting pass uses a fresh copy.
        va_copy(copy, args);
        int length = std::vsnprintf(Inline_, MessageBufferSize, format, copy);
        va_end(copy);
        // A formatting error leaves an empty message.
        if (length < 0) {
            Inline_[0] = 0;
            length = 0;
        }
        Text_ = Inline_;
        // The two extra bytes hold the added newline and the terminator. A length of 2046 still
        // fits inline; 2047 moves to a 2049-byte heap buffer.
        if (size_t(length) + 2 > MessageBufferSize) {
            Heap_.reset(new char[size_t(length) + 2]);
            va_copy(copy, args);
            // Only length + 1 bytes are written, leaving the last byte for the newline.
            std::vsnprintf(Heap_.get(), size_t(length) + 1, format, copy);
            va_end(copy);
            Text_ = Heap_.get();
        }
        // An empty message gets no newline, and a message that already ends in one is left as it
        // is.
        if (length > 0 && Text_[length - 1] != '\n') {
            Text_[length] = '\n';
            Text_[length + 1] = 0;
        }
    }
    const char* Text() const { return Text_; }

private:
    char Inline_[MessageBufferSize];
    std::unique_ptr<char[]> Heap_;
    char* Text_;
};

}  // namespace

void LogPrintfV(xLogOutput* output, int withTime, int level, int category, uint32_t foreground,
                uint32_t background, const char* format, va_list args)
{
    if (!output || !format || level < 0 || level > LogLevelCritical)
        return;
    // The file device takes only Log and above. A message that no device would take returns here,
    // before any formatting.
    if (!output->ConsoleDevice && (!output->FileDevice || level < LogLevelLog))
        return;
    char prefix[64] = "";
    size_t used = 0;
    if (withTime == 1) {
        LogLocalTime now = GetLogLocalTime();
        // Hundredths are cut, not rounded, so 59.999 s never prints as 60.00.
        double seconds = now.Second + (now.Millisecond / 10) * 0.01;
        int written = std::snprintf(prefix, sizeof prefix, "[%04d-%02d-%02d %02d:%02d:%05.2f] ", now.Year,
                                    now.Month, now.Day, now.Hour, now.Minute, seconds);
        used = written > 0 ? size_t(written) : 0;
    }
    // The label follows the time when there is one; otherwise the prefix is just the label.
    std::snprintf(prefix + used, sizeof prefix - used, "%s", LevelLabel(level));

    FormattedMessage message(format, args);
    if (output->ConsoleDevice)
        output->ConsoleDevice->Serialize(prefix, level, category, foreground, background, message.Text());
    if (output->FileDevice && level >= LogLevelLog)
        output->FileDevice->Serialize(prefix, level, category, foreground, background, message.Text());
}

void LogPrintf(xLogOutput* output, int withTime, int level, int category, uint32_t foreground,
               uint32_t background, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    LogPrintfV(output, withTime, level, category, foreground, background, format, args);
    va_end(args);
}

void LogMessage(int level, const char* format, ...)
{
    xEngineContext* context = GEngineContext;
    if (!context || !context->Log)
        return;
    va_list args;
    va_start(args, format);
    // LogMessage always logs with the time, in category 0, with both colours 0.
    LogPrintfV(context->Log, 1, level, 0, 0, 0, format, args);
    va_end(args);
}

xLogOutput* CreateLogOutput()
{
    return new xLogOutput;
}

void CreateLogDevices(xLogOutput* output)
{
    xEngineContext* context = GEngineContext;
    // Once the file device exists, later calls do nothing.
    if (!output || !context || output->FileDevice)
        return;
    output->FileDevice = new xLogDeviceFile(Utf8ToUtf16(context->AppName), context->SingleLogFile,
                                            context->NoLogFile, Utf8ToUtf16(context->FallbackAppName));
    output->FileDevice->OpenFiles();
    // A console device is opened only when the context asks for one and none is open yet.
    if (!output->ConsoleDevice && context->ConsoleLog)
        output->ConsoleDevice = OpenConsoleDevice();
}

xLogOutput::~xLogOutput()
{
    delete FileDevice;
    delete ConsoleDevice;
}
