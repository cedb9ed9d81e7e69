/*
 * Shows one of two fixed messages, chosen by whether the signature was refused, in an error box
 * titled with the product's name.
 */
#include "Launcher/Game/Windows/GameStartNotice.h"

#include "Launcher/Core/GameProfile.h"

void NotifyGameStartProblem(Desktop& desktop, GameStartProblem problem)
{
    const xString text(problem == GameStartProblem::Refused
                           ? u"遊戲程式的數位簽章無效，已停止啟動遊戲。請重新下載遊戲後再試。"
                           : u"無法啟動遊戲，請稍後再試。");
    desktop.ShowError(Profile().GetProductTitle(), text);
}
