#include "Launcher/Game/Windows/GameContainer.h"

#include "Engine/Common/xLog.h"
#include "Launcher/Game/GameMessages.h"
#include "Launcher/Game/Windows/GameWindowHost.h"

namespace {

WNDPROC PreviousProcedure = nullptr;

void HandOnToHost(HWND container, UINT message, WPARAM wParam)
{
    if (GGameHost == nullptr || GGameHost->GetContainer() != container)
        return;
    switch (message) {
    case kGameWindowMessage:
        GGameHost->OnGameWindowReported(reinterpret_cast<HWND>(wParam));
        break;
    case kGameEndedMessage:
        KLOG("The game reports its end");
        GGameHost->OnGameEnded();
        break;
    case kGameReadyMessage:
        if (!GGameHost->IsGameReady())
            KLOG("The game reports ready");
        GGameHost->OnGameReady();
        break;
    default:
        break;
    }
}

LRESULT CALLBACK GameMessageProcedure(HWND container, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        HandOnToHost(container, message, wParam);
    } catch (...) {
        KLOG_ERROR("A game message (%u) ended by an unexpected error", unsigned(message));
    }
    return PreviousProcedure != nullptr ? CallWindowProcW(PreviousProcedure, container, message, wParam, lParam)
                                        : DefWindowProcW(container, message, wParam, lParam);
}

}  // namespace

void InstallGameMessageProcedure(HWND container)
{
    const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(container, GWLP_WNDPROC));
    if (current == &GameMessageProcedure)
        return;
    PreviousProcedure = current;
    SetWindowLongPtrW(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GameMessageProcedure));
}
