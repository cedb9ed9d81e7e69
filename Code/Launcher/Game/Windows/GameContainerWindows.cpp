/*
 * Subclasses a game container window so the game's three report messages reach the GameWindowHost
 * whose address is stored as the subclass data. Every message, reports included, then continues
 * down the default subclass chain.
 */
#include "Launcher/Game/Windows/GameContainer.h"

#include "Engine/Common/GuardedCall.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Game/GameMessages.h"
#include "Launcher/Game/Windows/GameWindowHost.h"

#include <commctrl.h>

namespace {

void HandOnToHost(GameWindowHost& host, UINT message, WPARAM wParam)
{
    switch (message) {
    case kGameWindowMessage:
        host.OnGameWindowReported(reinterpret_cast<HWND>(wParam));
        break;
    case kGameEndedMessage:
        KLOG("The game reports its end");
        host.OnGameEnded();
        break;
    case kGameReadyMessage:
        if (!host.IsGameReady())
            KLOG("The game reports ready");
        host.OnGameReady();
        break;
    default:
        break;
    }
}

LRESULT CALLBACK GameMessageProcedure(HWND container, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR data)
{
    // The host's handling runs inside GuardedCall with an empty fallback; the message is passed on
    // in either case.
    GuardedCall(
        "A game message", unsigned(message),
        [&] { HandOnToHost(*reinterpret_cast<GameWindowHost*>(data), message, wParam); }, [] {});
    return DefSubclassProc(container, message, wParam, lParam);
}

}  // namespace

void InstallGameMessageProcedure(HWND container, GameWindowHost& host)
{
    // The host is kept as a raw address, so the subclass must be removed before the host goes.
    SetWindowSubclass(container, &GameMessageProcedure, 0, reinterpret_cast<DWORD_PTR>(&host));
}

void RemoveGameMessageProcedure(HWND container)
{
    RemoveWindowSubclass(container, &GameMessageProcedure, 0);
}
