// The game process side of the host: the start, the game's reports, watching it, asking it to
// close and stopping it.
#include "Engine/Common/xLog.h"
#include "Engine/Common/xPlatformTime.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Game/Windows/GameProcess.h"
#include "Launcher/Game/Windows/GameStartNotice.h"
#include "Launcher/Game/Windows/GameWindowHost.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"

#include <utility>

bool GameWindowHost::StartGame()
{
    if (Process)
        return true;
    if (StartAttempted || !Container)
        return false;  // one attempt per host
    StartAttempted = true;
    const xString& clientFolder = GetPublishFolder();
    const xString executable = GameExecutablePath(clientFolder);
    const xString arguments = FormatGameArguments(uint64_t(reinterpret_cast<uintptr_t>(Container.Get())),
                                                  Profile().GetGameArgs());
    KLOG("Run %s %s", Utf16ToUtf8(executable).CStr(), Utf16ToUtf8(arguments).CStr());
    GameStart start;
    if (clientFolder.IsEmpty())
        start.WhyNot = "there is no client folder";
    else
        start = StartVerifiedGame(executable, arguments, ConfiguredPublisher());
    if (!start.Process) {
        if (start.Refused)
            KLOG_ERROR("The game is not started: its signature is refused (%s)", start.WhyNot.CStr());
        else
            KLOG_ERROR("The game cannot be started: %s", start.WhyNot.CStr());
        NotifyGameStartProblem(Around.GetDesktop(),
                               start.Refused ? GameStartProblem::Refused : GameStartProblem::Failed);
        return false;
    }
    Process = std::move(start.Process);
    Profile().ReportStage("1014");
    KLOG("Game started (stage 1014)");
    return true;
}

void GameWindowHost::OnGameWindowReported(HWND gameWindow)
{
    if (gameWindow != GameWindow)
        KLOG("The game reports its window %llu", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(gameWindow)));
    GameWindow = gameWindow;  // a later report wins
}

void GameWindowHost::Tick(float seconds)
{
    TickHover(seconds);
    if (RunEnded)
        return;
    if (GameWindow != nullptr && !IsWindow(GameWindow)) {
        KLOG("The game's window is gone");
        RunEnded = true;
        return;
    }
    // A game that ends without a word (a crash before it reported anything) ends the run too:
    // otherwise nothing could close the host.
    if (Process && WaitForSingleObject(Process.Get(), 0) == WAIT_OBJECT_0) {
        KLOG("The game process has ended");
        RunEnded = true;
        return;
    }
    PlaceContainer();
}

void GameWindowHost::RequestGameClose()
{
    if (!GameReady)
        return;
    if (GameWindow != nullptr && IsWindow(GameWindow))
        PostMessageW(GameWindow, WM_CLOSE, 0, 0);
    switch (JudgeCloseRequest(CloseTimer, GetSeconds())) {
    case CloseRequestOutcome::Abandon:
        KLOG("The game did not close; it is abandoned");
        RunEnded = true;  // the game layer ends the run on its next tick
        break;
    case CloseRequestOutcome::StartOver:
    case CloseRequestOutcome::Wait:
        break;
    }
}

void GameWindowHost::StopGameProcess()
{
    if (!Process)
        return;
    if (WaitForSingleObject(Process.Get(), 0) == WAIT_TIMEOUT) {
        if (EndAnnounced) {
            // A game that announced its end may still be writing its files.
            EndGameProcessAfterGrace(std::move(Process), kGameEndGraceSeconds);
            return;
        }
        TerminateProcess(Process.Get(), 0);
        KLOG("The game process was terminated");
    }
    Process.Reset();
}
