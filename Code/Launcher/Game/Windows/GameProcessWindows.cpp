/*
 * Starts the game executable and ends it later. StartVerifiedGame opens the executable allowing
 * only other readers, checks its publisher signature, and only then calls CreateGameProcess. The
 * open handle lasts until the function returns, so the process is created from the same unchanged
 * file that was checked. CreateGameProcess passes a writable copy of the command line to
 * CreateProcessW and keeps only the process handle. EndGameProcessAfterGrace moves its handle into
 * a detached thread that waits, then terminates.
 */
#include "Launcher/Game/Windows/GameProcess.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Game/GameLaunch.h"

#include <thread>
#include <utility>
#include <vector>

KernelHandle CreateGameProcess(const xString& executable, const xString& arguments, const wchar_t* currentDirectory)
{
    const xString commandLine = FormatGameCommandLine(executable, arguments);
    // CreateProcessW may write into its command-line buffer, so a private copy is passed; Length()
    // + 1 also copies the terminating null.
    std::vector<wchar_t> writable(Wide(commandLine), Wide(commandLine) + commandLine.Length() + 1);
    SECURITY_ATTRIBUTES security = {};
    security.nLength = sizeof(security);
    // The new process and thread handles become inheritable, and the TRUE passed below lets the
    // child inherit the launcher's inheritable handles.
    security.bInheritHandle = TRUE;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwX = startup.dwY = startup.dwXSize = startup.dwYSize = DWORD(CW_USEDEFAULT);
    PROCESS_INFORMATION created = {};
    // On failure the empty handle is returned at once, so GetLastError still holds the system's
    // error for the caller's message.
    if (!CreateProcessW(nullptr, writable.data(), &security, &security, TRUE, DETACHED_PROCESS | NORMAL_PRIORITY_CLASS,
                        nullptr, currentDirectory, &startup, &created))
        return KernelHandle();
    ProcessHandles handles(created);
    return std::move(handles.Process);  // the thread's handle is closed here
}

GameStart StartVerifiedGame(const xString& executable, const xString& arguments, const PublisherIdentity& publisher)
{
    GameStart start;
    // The system path is what CreateFileW and CreateProcessW receive; the signature check is given
    // the engine path.
    const xString systemPath = GetFileSystem().ToSystemFilePath(executable);
    // Readers may share it (the trust check and the loader read it); nobody may change, rename or
    // delete it while it is held.
    KernelHandle held(CreateFileW(Wide(systemPath), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    // Refused stays false here, so the caller reports a failed start rather than a refused
    // signature.
    if (!held) {
        start.WhyNot.Format("the game cannot be opened (error %lu)", GetLastError());
        return start;
    }
    // VerifyPublisherSignature writes its reason into WhyNot, which the caller logs.
    if (!VerifyPublisherSignature(executable, publisher, start.WhyNot)) {
        start.Refused = true;
        return start;
    }
    // `held` is still open during creation and closes only when this function returns.
    start.Process = CreateGameProcess(systemPath, arguments, nullptr);
    if (!start.Process)
        start.WhyNot.Format("the game process cannot be created (error %lu)", GetLastError());
    return start;
}

// The handle is taken by value and moved into the thread, which owns it from then on. The handle
// is closed when the lambda ends.
void EndGameProcessAfterGrace(KernelHandle process, uint32_t graceSeconds)
{
    KLOG("The game announced its end; it has %u s to finish before it is terminated", unsigned(graceSeconds));
    std::thread([process = std::move(process), graceSeconds]() mutable {
        GuardedCall(
            "The game's grace period", 0,
            [&] {
                // The wait is in milliseconds, so 30 seconds becomes 30000. Only WAIT_OBJECT_0
                // means the process exited; a timeout or a failed wait both lead to termination.
                if (WaitForSingleObject(process.Get(), DWORD(graceSeconds) * 1000) == WAIT_OBJECT_0) {
                    KLOG("The game process ended within its grace period");
                    return;
                }
                TerminateProcess(process.Get(), 0);
                KLOG("The game process was terminated after its grace period");
            },
            [] {});
    }).detach();
}
