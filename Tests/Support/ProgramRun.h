#pragma once
// Runs the project's own programs from a test, the same way in both builds: the Windows build's
// test runs under Wine and reaches build-tree paths through its Z: drive.
#include <string>

namespace fixture {

// A path of the build host as the programs of this build name it: unchanged on Linux, on Wine's
// "Z:" drive under Wine.
std::string HostPath(const std::string& path);
// The value of an environment variable set by the test runner; empty when unset.
std::string Env(const char* name);
// True in the Windows build (file system semantics differ: letter case, sharing, version resources).
bool IsWindowsBuild();

// "text" in double quotes (paths with spaces or Traditional Chinese).
std::string Quoted(const std::string& text);

struct ProgramOutput
{
    int ExitCode = -1;     // -1 when the program did not end normally (a crash, a signal)
    std::string Out;       // standard output
    std::string Err;       // standard error
    std::string Both() const { return Out + Err; }
};

// Runs `program` (a host path) with `arguments` (UTF-8, quoted where needed) and collects what it
// printed. Safe in test programs that run cases in parallel processes.
ProgramOutput RunProgram(const std::string& program, const std::string& arguments);

// The platform's shell runs the program (platform file): standard output and error into the two
// files; the exit code, or -1.
int RunShellCommand(const std::string& program, const std::string& arguments, const std::string& outFile,
                    const std::string& errFile);

}  // namespace fixture
