/*
 * Runs a program through the platform's shell with its output sent to two files in a fresh
 * temporary folder, then reads both files back. Each call gets its own folder, so parallel runs
 * never share output files.
 */
#include "Support/ProgramRun.h"

#include "Support/TestFiles.h"

#include <cstdlib>

namespace fixture {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

ProgramOutput RunProgram(const std::string& program, const std::string& arguments)
{
    TempFolder folder("run");
    const std::string out = N(folder / "stdout.txt");
    const std::string err = N(folder / "stderr.txt");
    ProgramOutput result;
    result.ExitCode = RunShellCommand(HostPath(program), arguments, out, err);
    result.Out = ReadText(X(out));
    result.Err = ReadText(X(err));
    return result;
}

}  // namespace fixture
