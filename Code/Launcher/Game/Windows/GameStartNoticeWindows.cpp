#include "Launcher/Game/Windows/GameStartNotice.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/Core/GameProfile.h"

namespace {

GameStartNotifier CurrentNotifier = nullptr;

void TellWithMessageBox(GameStartProblem problem)
{
    const xString text(problem == GameStartProblem::Refused
                           ? u"遊戲程式的數位簽章無效，已停止啟動遊戲。請重新下載遊戲後再試。"
                           : u"無法啟動遊戲，請稍後再試。");
    MessageBoxW(nullptr, Wide(text), Wide(Profile().GetProductTitle()), MB_OK | MB_ICONERROR);
}

}  // namespace

GameStartNotifier SetGameStartNotifier(GameStartNotifier notifier)
{
    const GameStartNotifier previous = CurrentNotifier;
    CurrentNotifier = notifier;
    return previous;
}

void NotifyGameStartProblem(GameStartProblem problem)
{
    (CurrentNotifier != nullptr ? CurrentNotifier : TellWithMessageBox)(problem);
}
