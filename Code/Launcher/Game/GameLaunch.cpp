#include "Launcher/Game/GameLaunch.h"

xString GameExecutablePath(const xString& clientFolder)
{
    return clientFolder + u"Bin/Win32/ReleaseStatic/Tolvar.exe";
}

xString FormatGameArguments(uint64_t containerHandle, const xString& loginText)
{
    return xString::Printf(u"%llu ", static_cast<unsigned long long>(containerHandle)) + loginText;
}

xString FormatGameCommandLine(const xString& executable, const xString& arguments)
{
    return u"\"" + executable + u"\" " + arguments;
}

CloseRequestOutcome JudgeCloseRequest(CloseRequestTimer& timer, double now)
{
    // A flag rather than "time 0 means none": a clock that reads 0 must not lose a request.
    if (!timer.Pending) {
        timer.Pending = true;
        timer.FirstRequest = now;
    }
    const double elapsed = now - timer.FirstRequest;
    if (elapsed > 10.0) {
        timer = CloseRequestTimer();
        return CloseRequestOutcome::StartOver;
    }
    if (elapsed > 5.0)
        return CloseRequestOutcome::Abandon;
    return CloseRequestOutcome::Wait;
}
