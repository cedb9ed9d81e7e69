/*
 * Points the global engine context at a log that writes to one file in a temporary folder, and
 * answers each query by rereading that file, so every query sees all lines written so far.
 */
#include "Support/LogCapture.h"

#include "Engine/Common/xLog.h"
#include "Engine/Common/xLogDevices.h"

#include <algorithm>

namespace fixture {

LogCapture::LogCapture(const char* name) : Folder_("log")
{
    Context_.AppName = Utf16ToUtf8(Folder_ / name);
    Context_.SingleLogFile = 1;
    File_ = Folder_ / (std::string(name) + ".txt").c_str();
    GEngineContext = &Context_;
    Context_.Log = CreateLogOutput();
    CreateLogDevices(Context_.Log);
}

LogCapture::~LogCapture()
{
    GEngineContext = nullptr;
    delete Context_.Log;
}

std::string WithoutTimeStamp(const std::string& line)
{
    size_t stamp = line.find("] ");
    // Only a line that starts with '[' and holds "] " loses its stamp; "[x] Log: a" becomes "Log:
    // a", and any other line comes back as it is.
    return !line.empty() && line[0] == '[' && stamp != std::string::npos ? line.substr(stamp + 2) : line;
}

std::vector<std::string> LogCapture::Lines() const
{
    std::vector<std::string> lines;
    for (const std::string& line : SplitLines(ReadText(File_)))
        if (!line.empty())  // a message that ends in "\n" leaves an empty line behind it
            lines.push_back(WithoutTimeStamp(line));
    return lines;
}

std::vector<std::string> LogCapture::Take()
{
    std::vector<std::string> lines = Lines();
    // Taken_ counts the lines already handed out; the min keeps the start inside the vector if the
    // file now has fewer lines, which gives an empty result.
    std::vector<std::string> fresh(lines.begin() + std::min(Taken_, lines.size()), lines.end());
    Taken_ = lines.size();
    return fresh;
}

bool LogCapture::Logged(const std::string& line) const
{
    std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string LogCapture::Text() const
{
    std::string all;
    for (const std::string& line : Lines())
        all += line + "\n";
    return all;
}

}  // namespace fixture
