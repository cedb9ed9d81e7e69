#pragma once
// The launcher's log, set up as start-up does it but into one file of a temporary folder, so a
// test can read the lines the code under test wrote. Installs its engine context on creation and
// removes it again on destruction (one capture at a time per process).
#include "Engine/Common/xEngineContext.h"
#include "Support/TestFiles.h"

#include <string>
#include <vector>

namespace fixture {

class LogCapture
{
public:
    // `name` becomes the log file's name (Traditional Chinese is welcome).
    explicit LogCapture(const char* name = "日誌");
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every non-empty line so far, each as label and message (the time stamp cut off).
    std::vector<std::string> Lines() const;
    // The lines written since the last call to Take.
    std::vector<std::string> Take();
    // Whether some line is exactly `line` (label and message).
    bool Logged(const std::string& line) const;
    // The whole log as one text, for "never contains" checks.
    std::string Text() const;
    // The engine context the capture installed (tests may add services to it).
    xEngineContext& Context() { return Context_; }
    const xString& FilePath() const { return File_; }

private:
    TempFolder Folder_;
    xString File_;
    xEngineContext Context_;
    size_t Taken_ = 0;
};

// The line without its leading "[date time] " stamp; unchanged when it has none.
std::string WithoutTimeStamp(const std::string& line);

}  // namespace fixture
