#include "MessageBoxes.h"

#include "../JsonLine.h"
#include "WindowFacts.h"

namespace
{
// Everything the probe sends waits at most this long, so a hung target cannot hang the probe.
constexpr UINT kSendTimeoutMs = 3000;
}  // namespace

MessageBoxFacts ReadMessageBox(HWND box)
{
    MessageBoxFacts facts;
    facts.Box = box;
    facts.Title = WindowTextUtf8(box);
    for (HWND child : FindChildWindows(box))
    {
        if (!IsWindowVisible(child))
            continue;  // the box's template may hold buttons it hides
        const std::string className = WindowClassUtf8(child);
        const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
        if (className == "Static" && (style & SS_TYPEMASK) != SS_ICON && facts.Text.empty())
            facts.Text = WindowTextUtf8(child);
        else if (className == "Button")
            facts.Buttons.push_back({GetDlgCtrlID(child), WindowTextUtf8(child), child});
    }
    // The default button is the one drawn as default. (Wine's message box answers DM_GETDEFID
    // with IDOK whatever its buttons, so that is asked only when no button has the style.)
    for (const MessageBoxButton& button : facts.Buttons)
        if ((GetWindowLongPtrW(button.Handle, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            facts.DefaultId = button.Id;
    DWORD_PTR defaultId = 0;
    if (facts.DefaultId == 0 &&
        SendMessageTimeoutW(box, DM_GETDEFID, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &defaultId) &&
        HIWORD(defaultId) == DC_HASDEFID)
        for (const MessageBoxButton& button : facts.Buttons)
            if (button.Id == LOWORD(defaultId))
                facts.DefaultId = button.Id;
    return facts;
}

std::string DescribeMessageBox(const MessageBoxFacts& facts)
{
    std::vector<std::string> buttons;
    for (const MessageBoxButton& button : facts.Buttons)
        buttons.push_back(JsonObject().Number("id", button.Id).Text("text", button.Text).Line());
    DWORD pid = 0;
    GetWindowThreadProcessId(facts.Box, &pid);
    return JsonObject()
        .Raw("hwnd", HandleText(facts.Box))
        .Raw("owner", HandleText(GetWindow(facts.Box, GW_OWNER)))
        .Number("pid", pid)
        .Text("title", facts.Title)
        .Text("text", facts.Text)
        .Raw("buttons", JsonArray(buttons))
        .Number("default", facts.DefaultId)
        .Line();
}

bool PressMessageBoxButton(const MessageBoxFacts& facts, int id, unsigned timeoutMs)
{
    // A loaded machine can keep the box's thread from answering for seconds: the click waits as
    // long as the caller would wait for the box, and not only while the thread looks responsive.
    for (const MessageBoxButton& button : facts.Buttons)
        if (button.Id == id)
        {
            DWORD_PTR ignored = 0;
            return SendMessageTimeoutW(button.Handle, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
        }
    return false;
}
