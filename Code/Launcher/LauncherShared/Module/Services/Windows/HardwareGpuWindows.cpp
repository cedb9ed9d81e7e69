#include "Launcher/LauncherShared/Module/Services/Windows/HardwareGpuWindows.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xLog.h"
#include "Launcher/LauncherShared/Module/Services/GraphicsProbeReport.h"

#include <windows.h>

namespace {

// A probe that has not ended by then is stuck in its driver: it is ended and its fields stay as
// far as it got.
constexpr DWORD ProbeDeadlineMilliseconds = 60000;

xString gProbeProgram;

// The probe process with its standard output going to a pipe the survey reads. The process is
// put in a job that ends it when the survey lets go of it or the launcher ends.
struct ProbeProcess
{
    KernelHandle Process;
    KernelHandle Output;
    KernelHandle Job;
};

bool StartProbe(bool direct3d11, ProbeProcess& probe)
{
    const xString& executable = gProbeProgram;
    SECURITY_ATTRIBUTES inheritable{};
    inheritable.nLength = sizeof(inheritable);
    inheritable.bInheritHandle = TRUE;
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return false;
    probe.Output.Reset(readEnd);
    KernelHandle writer(writeEnd);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    probe.Job.Reset(CreateJobObjectW(nullptr, nullptr));
    if (probe.Job) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(probe.Job.Get(), JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    }
    xString commandLine = xString(u"\"") + executable + u"\" " + GraphicsProbeArguments(direct3d11);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(Wide(executable), reinterpret_cast<wchar_t*>(commandLine.Data()), nullptr, nullptr, TRUE,
                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        return false;
    probe.Process.Reset(process.hProcess);
    KernelHandle thread(process.hThread);
    // Not started suspended: a launcher that ended before resuming it would leave a process that
    // never ends. A probe that ends before it joins the job, or outside a job (a system that does
    // not nest them), needs none: it ends by itself, and the deadline ends a stuck one.
    if (probe.Job && !AssignProcessToJobObject(probe.Job.Get(), process.hProcess))
        probe.Job.Reset();
    return true;
}

// Applies each line as it arrives; logs the format check's two ends as the probe reaches them.
// Returns false when the probe had to be ended at the deadline.
bool ReadProbe(ProbeProcess& probe, HardwareInfo& info)
{
    GraphicsProbeLines lines;
    const auto onLine = [&info](const char* line, size_t length) {
        switch (ApplyGraphicsProbeLine(line, length, info)) {
        case GraphicsProbeEvent::FormatCheckBegins:
            KLOG("BeginGPUFormatCheck");
            break;
        case GraphicsProbeEvent::FormatCheckEnds:
            KLOG("EndGPUFormatCheck");
            break;
        case GraphicsProbeEvent::None:
            break;
        }
    };
    const ULONGLONG deadline = GetTickCount64() + ProbeDeadlineMilliseconds;
    // Whatever ends the reading, the probe is given what is left of its time to end.
    const auto awaitEnd = [&probe, deadline] {
        const ULONGLONG now = GetTickCount64();
        const DWORD left = now < deadline ? DWORD(deadline - now) : 0;
        if (WaitForSingleObject(probe.Process.Get(), left) == WAIT_OBJECT_0)
            return true;
        TerminateProcess(probe.Process.Get(), 1);
        return false;
    };
    char buffer[4096];
    bool ended = false;
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(probe.Output.Get(), nullptr, 0, nullptr, &available, nullptr))
            return awaitEnd();  // the probe closed its output: it ended, or is about to
        if (available > 0) {
            DWORD got = 0;
            if (!ReadFile(probe.Output.Get(), buffer, sizeof(buffer), &got, nullptr))
                return awaitEnd();
            lines.Feed(buffer, got, onLine);
            continue;
        }
        // Ended with nothing left to read (another process may still hold the pipe's other end).
        if (ended)
            return true;
        if (WaitForSingleObject(probe.Process.Get(), 0) == WAIT_OBJECT_0) {
            ended = true;  // one more look for what it wrote just before it ended
            continue;
        }
        if (GetTickCount64() >= deadline)
            return awaitEnd();
        WaitForSingleObject(probe.Process.Get(), 20);
    }
}

}  // namespace

void SetGraphicsProbeProgram(const xString& systemPath)
{
    gProbeProgram = systemPath;
}

void GetGpuInfo(HardwareInfo& info, bool windows6OrLater)
{
    if (gProbeProgram.IsEmpty())
        return;
    ProbeProcess probe;
    if (!StartProbe(windows6OrLater, probe)) {
        LogMessage(LogLevelWarning, "hardware probe failed: the graphics probe could not be started (error %lu)",
                   GetLastError());
        return;
    }
    if (!ReadProbe(probe, info)) {
        LogMessage(LogLevelWarning, "hardware probe failed: the graphics probe gave no answer within %lu s",
                   ProbeDeadlineMilliseconds / 1000);
        return;
    }
    DWORD code = 0;
    if (GetExitCodeProcess(probe.Process.Get(), &code) && code != 0)
        LogMessage(LogLevelWarning, "hardware probe failed: the graphics probe ended with 0x%08lX", code);
}
