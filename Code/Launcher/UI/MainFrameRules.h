#pragma once
// The main frame's decisions that need no window: what its buttons do, the exit question, and
// the tray icon's identifier.
#include "Engine/Common/xString.h"

#include <cstdint>

enum class MainFrameAction : int32_t
{
    Portal,      // the game profile's OnPortalButton(ID)
    AskToExit,   // the exit question
    Minimize,
    CleanCache,
};

// "close" and "min" in any letter case, "clear" exactly; every other ID (the portal keys among
// them) goes to the profile's portal buttons.
MainFrameAction MainFrameButtonAction(const xNarrowString& id);

// The exit question: OK and Cancel, Cancel the default, in the system's default language.
struct ExitQuestion
{
    xString Title;  // the product title followed by "微端"
    xString Text;   // "確定退出微端嗎？"
};
ExitQuestion MakeExitQuestion(const xString& productTitle);

// The tray icon's identifier from a pseudo-random value; never 0, which marks "no icon".
int32_t TrayIconIdFrom(int32_t randomValue);

// Whether a tray icon callback (its lParam: the mouse message) shows or hides the game window:
// a left press or double click; nothing else (the icon has no menu).
bool TrayClickTogglesGame(uint32_t mouseMessage);

enum class TrayAction : int32_t
{
    None,
    ToggleGame,     // a game is hosted: the boss key's reaction
    ShowLauncher,   // no game: the launcher's window restored and in front
    OpenMenu,       // no game: show, speed cap, quit
};
// What a tray icon callback does. With a game hosted only a left press or double click acts (it
// hides or shows the game); without one a left press brings the launcher back and a right button
// release opens the menu.
TrayAction ChooseTrayAction(uint32_t mouseMessage, bool gameHosted);

// The tray menu's entries, in order, with their command ids.
enum class TrayMenuCommand : uint32_t
{
    None = 0,
    Show = 1,      // 顯示
    SpeedCap = 2,  // 限速
    Quit = 3,      // 結束: asks the exit question
};
struct TrayMenuEntry
{
    TrayMenuCommand Command;
    const char16_t* Text;
};
const TrayMenuEntry* TrayMenuEntries(uint32_t& count);
