/*
 * Makes the main frame's window-free decisions: button actions, the exit question, the tray icon
 * identifier, tray click reactions and the tray menu.
 */
#include "Launcher/UI/MainFrameRules.h"

MainFrameAction MainFrameButtonAction(const xNarrowString& id)
{
    if (id.CompareNoCase(xNarrowString("close")) == 0)
        return MainFrameAction::AskToExit;
    if (id.CompareNoCase(xNarrowString("min")) == 0)
        return MainFrameAction::Minimize;
    // Matched case-sensitively, unlike "close" and "min": "Clear" goes to Portal.
    if (id == xNarrowString("clear"))
        return MainFrameAction::CleanCache;
    return MainFrameAction::Portal;
}

ExitQuestion MakeExitQuestion(const xString& productTitle)
{
    return ExitQuestion{productTitle + u"微端", xString(u"確定退出微端嗎？")};
}

int32_t TrayIconIdFrom(int32_t randomValue)
{
    // For example, 0 becomes 1 while -5 stays -5; only zero is replaced.
    return randomValue != 0 ? randomValue : 1;
}

bool TrayClickTogglesGame(uint32_t mouseMessage)
{
    return mouseMessage == 0x0201 /* WM_LBUTTONDOWN */ || mouseMessage == 0x0203 /* WM_LBUTTONDBLCLK */;
}

TrayAction ChooseTrayAction(uint32_t mouseMessage, bool gameHosted)
{
    // With a game hosted, a right-button release does nothing; the menu exists only without a
    // game.
    if (gameHosted)
        return TrayClickTogglesGame(mouseMessage) ? TrayAction::ToggleGame : TrayAction::None;
    if (TrayClickTogglesGame(mouseMessage))
        return TrayAction::ShowLauncher;
    // The release, as menus of tray icons open: the press would leave the button down in the menu.
    return mouseMessage == 0x0205 /* WM_RBUTTONUP */ ? TrayAction::OpenMenu : TrayAction::None;
}

const TrayMenuEntry* TrayMenuEntries(uint32_t& count)
{
    static const TrayMenuEntry entries[] = {
        {TrayMenuCommand::Show, u"顯示"},
        {TrayMenuCommand::SpeedCap, u"限速"},
        {TrayMenuCommand::Quit, u"結束"},
    };
    // The count comes from the array's size, so adding an entry updates it; it is 3 now.
    count = uint32_t(sizeof(entries) / sizeof(entries[0]));
    return entries;
}
