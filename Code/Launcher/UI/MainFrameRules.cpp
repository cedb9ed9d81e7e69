#include "Launcher/UI/MainFrameRules.h"

MainFrameAction MainFrameButtonAction(const xNarrowString& id)
{
    if (id.CompareNoCase(xNarrowString("close")) == 0)
        return MainFrameAction::AskToExit;
    if (id.CompareNoCase(xNarrowString("min")) == 0)
        return MainFrameAction::Minimize;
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
    return randomValue != 0 ? randomValue : 1;
}

bool TrayClickTogglesGame(uint32_t mouseMessage)
{
    return mouseMessage == 0x0201 /* WM_LBUTTONDOWN */ || mouseMessage == 0x0203 /* WM_LBUTTONDBLCLK */;
}
