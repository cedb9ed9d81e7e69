/*
 * Sets up the process-wide side of the window layer. The constructor registers the window class
 * with AppWindowProcedure and connects the shell's taskbar list when it can be created. It also
 * turns off accessibility shortcut keys and creates the message-only queue window; each wake
 * message makes the queue run its posted work on this thread. Modifier keys are polled once per
 * frame into PolledModifiers, while ProcessDeferredMessages only clears stale shift entries in
 * Modifiers. Key targets are kept as root and target pairs that PreTranslate searches in insertion
 * order, with at most one entry per target.
 */
#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/GuardedCall.h"


xApplication* GApplication = nullptr;

namespace {

void RegisterAppWindowClass(HINSTANCE instance)
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    // CS_DBLCLKS is needed for the system to send double-click messages; the redraw styles repaint
    // the whole window when either dimension changes.
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    windowClass.lpfnWndProc = AppWindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    windowClass.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kAppWindowClass;
    RegisterClassExW(&windowClass);
}

// The accessibility features' shortcut keys (five shifts and the like) would interrupt play; for
// each feature that is off, its hot key and confirmation are turned off for this session only.
template <typename Settings>
void TurnOffShortcut(UINT get, UINT set, Settings& startup, DWORD featureOn, DWORD hotKeyFlags)
{
    startup.cbSize = sizeof(startup);
    // The startup structure keeps the values as read; if reading fails, nothing is changed.
    if (!SystemParametersInfoW(get, sizeof(startup), &startup, 0))
        return;
    if ((startup.dwFlags & featureOn) != 0)
        return;
    // Only the hot-key and confirmation flags are cleared in the copy; the rest of the settings
    // are written back unchanged.
    Settings changed = startup;
    changed.dwFlags &= ~hotKeyFlags;
    SystemParametersInfoW(set, sizeof(changed), &changed, 0);
}

// A message in the WM_APP range, kept apart from system messages.
constexpr UINT kQueueWakeMessage = WM_APP + 1;

bool KeyDown(int key)
{
    // The high bit is the key's physical state at the moment of the call, not the state as of the
    // last message processed.
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

}  // namespace

xApplication::xApplication(HINSTANCE instance) : Instance(instance)
{
    // Keeps the system from replacing a window that stops answering messages with its ghost
    // window.
    DisableProcessWindowsGhosting();
    RegisterAppWindowClass(instance);
    ComPtr<ITaskbarList3> taskbar;
    // The taskbar list is stored only when both creation and HrInit succeed; otherwise it stays
    // empty and the progress setters do nothing.
    if (SUCCEEDED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                   taskbar.ReceiveVoid())) &&
        SUCCEEDED(taskbar->HrInit()))
        TaskbarList = std::move(taskbar);
    TurnOffShortcut(SPI_GETSTICKYKEYS, SPI_SETSTICKYKEYS, StartupStickyKeys, SKF_STICKYKEYSON,
                    SKF_HOTKEYACTIVE | SKF_CONFIRMHOTKEY);
    TurnOffShortcut(SPI_GETTOGGLEKEYS, SPI_SETTOGGLEKEYS, StartupToggleKeys, TKF_TOGGLEKEYSON,
                    TKF_HOTKEYACTIVE | TKF_CONFIRMHOTKEY);
    TurnOffShortcut(SPI_GETFILTERKEYS, SPI_SETFILTERKEYS, StartupFilterKeys, FKF_FILTERKEYSON,
                    FKF_HOTKEYACTIVE | FKF_CONFIRMHOTKEY);

    WNDCLASSEXW queueClass = {};
    queueClass.cbSize = sizeof(queueClass);
    queueClass.lpfnWndProc = QueueProcedure;
    queueClass.hInstance = instance;
    queueClass.lpszClassName = L"OrrQueue";
    RegisterClassExW(&queueClass);
    // HWND_MESSAGE makes the window message-only: it is never shown and receives no broadcasts.
    // The application pointer reaches QueueProcedure as the creation parameter.
    QueueWindow.Reset(CreateWindowExW(0, L"OrrQueue", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this));
    HWND queueWindow = QueueWindow.Get();
    // Many posts may share one wake: the window runs everything waiting at each.
    Queue_.SetWake([queueWindow] { PostMessageW(queueWindow, kQueueWakeMessage, 0, 0); });
}

xApplication::~xApplication()
{
    Queue_.Close();
    QueueWindow.Reset();
}

LRESULT CALLBACK xApplication::QueueProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // Messages that arrive before WM_NCCREATE find no application and go straight to
    // DefWindowProcW.
    auto* application = reinterpret_cast<xApplication*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == kQueueWakeMessage && application != nullptr) {
        // Each task is guarded inside RunPosted; this guards the queue's own bookkeeping.
        return GuardedCall(
            "The queue window", message, [&]() -> LRESULT { application->Queue_.RunPosted(); return 0; },
            []() -> LRESULT { return 0; });
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void xApplication::PollModifierKeys()
{
    PolledModifiers[LeftShift] = KeyDown(VK_LSHIFT);
    PolledModifiers[RightShift] = KeyDown(VK_RSHIFT);
    PolledModifiers[LeftControl] = KeyDown(VK_LCONTROL);
    PolledModifiers[RightControl] = KeyDown(VK_RCONTROL);
    PolledModifiers[LeftAlt] = KeyDown(VK_LMENU);
    PolledModifiers[RightAlt] = KeyDown(VK_RMENU);
    // The low bit of GetKeyState is Caps Lock's toggle, taken from this thread's key state.
    PolledModifiers[CapsLock] = (GetKeyState(VK_CAPITAL) & 1) != 0;
}

void xApplication::ProcessDeferredMessages()
{
    // Both shift keys released together deliver one key-up; this repairs the other side.
    const struct
    {
        xModifier Modifier;
        int Key;
    } shifts[] = {{LeftShift, VK_LSHIFT}, {RightShift, VK_RSHIFT}};
    for (const auto& shift : shifts) {
        // Example: both shifts are held and released together, and the only key-up clears
        // RightShift. Modifiers[LeftShift] stays true until this check sees VK_LSHIFT up and
        // clears it. The check only clears, never sets.
        if (Modifiers[shift.Modifier] && (GetKeyState(shift.Key) & 0x8000) == 0)
            Modifiers[shift.Modifier] = false;
    }
}

void xApplication::SetTaskbarProgressState(HWND window, TBPFLAG state)
{
    if (TaskbarList && window != nullptr)
        TaskbarList->SetProgressState(window, state);
}

void xApplication::SetTaskbarProgressValue(HWND window, uint64_t completed, uint64_t total)
{
    if (TaskbarList && window != nullptr)
        TaskbarList->SetProgressValue(window, completed, total);
}

void xApplication::AddKeyTarget(HWND root, xKeyTarget* target)
{
    // Removing first keeps one entry per target, so adding again moves the target to a new root; a
    // null root or target only removes it.
    RemoveKeyTarget(target);
    if (root != nullptr && target != nullptr)
        KeyTargets.PushBack(KeyTargetEntry{root, target});
}

void xApplication::RemoveKeyTarget(const xKeyTarget* target)
{
    // Walking down from the end, an erase changes no index still to be visited.
    for (size_t i = KeyTargets.Size(); i-- > 0;)
        if (KeyTargets[i].Target == target)
            KeyTargets.Erase(i);
}

bool xApplication::PreTranslate(const MSG& message)
{
    // Key messages only: WM_KEYFIRST to WM_SYSDEADCHAR (0x100 to 0x107, WM_UNICHAR left out).
    if (message.message < WM_KEYFIRST || message.message > WM_SYSDEADCHAR || message.hwnd == nullptr)
        return false;
    // The first entry whose root is the window or one of its ancestors (IsChild checks descendants
    // at any depth) decides alone; its answer is returned and later entries are not asked.
    for (const KeyTargetEntry& entry : KeyTargets)
        if (message.hwnd == entry.Root || IsChild(entry.Root, message.hwnd))
            return entry.Target->PreTranslateKey(message);
    return false;
}
