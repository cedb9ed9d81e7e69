#pragma once
// A launcher log for one test: installs an engine context whose log goes to a file of its own,
// and reads the lines back (label and message, time stamp cut off). Header-only test support.
#include "Engine/Common/xEngineContext.h"
#include "Engine/Common/xLog.h"
#include "Engine/Common/xLogDevices.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class LogCapture
{
public:
    // `basePath` without extension; the log is basePath + ".txt".
    explicit LogCapture(const std::filesystem::path& basePath) : File_(basePath.u16string() + u".txt")
    {
        Context_.AppName = Utf16ToUtf8(xString(basePath.u16string().c_str()));
        Context_.SingleLogFile = 1;
        Previous_ = GEngineContext;
        GEngineContext = &Context_;  // the devices read their settings from the current context
        Context_.Log = CreateLogOutput();
        CreateLogDevices(Context_.Log);
    }
    ~LogCapture()
    {
        GEngineContext = Previous_;
        delete Context_.Log;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    xEngineContext& Context() { return Context_; }

    std::vector<std::string> Lines() const
    {
        std::ifstream in(File_, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> lines;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t stamp = line.find("] ");
            if (!line.empty())
                lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 2));
            start = end + 1;
        }
        return lines;
    }
    bool Has(const std::string& line) const
    {
        const std::vector<std::string> lines = Lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The whole log as one text, for "never contains" checks.
    std::string Text() const
    {
        std::string all;
        for (const std::string& line : Lines())
            all += line + "\n";
        return all;
    }

private:
    std::filesystem::path File_;
    xEngineContext Context_;
    xEngineContext* Previous_ = nullptr;
};
