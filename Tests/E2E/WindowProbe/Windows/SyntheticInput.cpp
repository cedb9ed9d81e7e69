/*
 * Turns pixel positions and virtual-key lists into INPUT records and sends each request to
 * SendInput as one batch. AbsoluteMove scales a pixel to absolute units over the whole virtual
 * screen. The mouse functions also require the cursor to end up exactly on the requested pixel.
 */
#include "SyntheticInput.h"

#include "../AbsoluteMouse.h"

#include <windows.h>

namespace
{
INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.dwFlags = flags;
    return input;
}

INPUT AbsoluteMove(int x, int y)
{
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
                      ToAbsoluteMouseUnits(x, left, width), ToAbsoluteMouseUnits(y, top, height));
}

bool Send(std::vector<INPUT>& inputs)
{
    // SendInput returns how many records it inserted, and anything short of all of them is a
    // failure. An empty list compares 0 with 0 and reports true.
    return SendInput(UINT(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool CursorIsAt(int x, int y)
{
    POINT cursor{};
    return GetCursorPos(&cursor) && cursor.x == x && cursor.y == y;
}

// Keys whose scan code carries the extended prefix on a real keyboard.
bool IsExtendedKey(uint16_t key)
{
    return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE || key == VK_RCONTROL ||
           key == VK_RMENU || key == VK_LWIN || key == VK_RWIN;
}

INPUT KeyInput(uint16_t key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = WORD(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (IsExtendedKey(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}
}  // namespace

bool MoveMouseTo(int x, int y)
{
    std::vector<INPUT> inputs{AbsoluteMove(x, y)};
    return Send(inputs) && CursorIsAt(x, y);
}

bool ClickMouseAt(int x, int y, bool rightButton, bool doubleClick)
{
    const DWORD down = rightButton ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
    const DWORD up = rightButton ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
    // The move and the clicks go in one batch, so the button events land at the new position. A
    // double click adds a second down/up pair: move, down, up, down, up.
    std::vector<INPUT> inputs{AbsoluteMove(x, y), MouseInput(down), MouseInput(up)};
    if (doubleClick)
    {
        inputs.push_back(MouseInput(down));
        inputs.push_back(MouseInput(up));
    }
    return Send(inputs) && CursorIsAt(x, y);
}

bool PressKeyChord(const std::vector<uint16_t>& virtualKeys)
{
    std::vector<INPUT> inputs;
    for (uint16_t key : virtualKeys)
        inputs.push_back(KeyInput(key, false));
    // For example, {VK_CONTROL, VK_SHIFT, 'S'} gives Ctrl, Shift and S down, then S, Shift and
    // Ctrl up: six records sent together.
    for (auto key = virtualKeys.rbegin(); key != virtualKeys.rend(); ++key)
        inputs.push_back(KeyInput(*key, true));
    return Send(inputs);
}
