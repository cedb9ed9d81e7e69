#include "Support/ProgramRun.h"

#include "Engine/Common/Windows/Win32Owners.h"

#include <cstdlib>

namespace fixture {

namespace {

// cmd.exe wants backslashes in the program's and the redirections' paths.
std::string Backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

}  // namespace

std::string HostPath(const std::string& path)
{
    return !path.empty() && path[0] == '/' ? "Z:" + path : path;
}

bool IsWindowsBuild()
{
    return true;
}

int RunShellCommand(const std::string& program, const std::string& arguments, const std::string& outFile,
                    const std::string& errFile)
{
    std::string command = Quoted(Backslashed(program)) + " " + arguments + " >" + Quoted(Backslashed(outFile)) +
                          " 2>" + Quoted(Backslashed(errFile));
    // cmd /c drops the first and the last quote of a line that starts with one: one more pair
    // keeps the program's own quotes. _wsystem, so Traditional Chinese paths survive.
    xString wide = Utf8ToUtf16(xNarrowString(("\"" + command + "\"").c_str()));
    return _wsystem(Wide(wide));
}

}  // namespace fixture
