/*
 * The POSIX side of running programs: paths pass through unchanged and the system shell runs the
 * command line.
 */
#include "Support/ProgramRun.h"

#include <cstdlib>
#include <sys/wait.h>

namespace fixture {

std::string HostPath(const std::string& path)
{
    return path;
}

bool IsWindowsBuild()
{
    return false;
}

int RunShellCommand(const std::string& program, const std::string& arguments, const std::string& outFile,
                    const std::string& errFile)
{
    std::string command = Quoted(program) + " " + arguments + " >" + Quoted(outFile) + " 2>" + Quoted(errFile);
    int status = std::system(command.c_str());
    // std::system gives -1 when no shell could be started, and a program ended by a signal also
    // maps to -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace fixture
