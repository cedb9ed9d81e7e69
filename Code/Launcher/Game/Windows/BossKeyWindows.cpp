#include "Launcher/Game/Windows/BossKey.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xLog.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/Core/LauncherSettings.h"
#include "Launcher/UI/Skin/SkinFontChoice.h"
#include "Launcher/UI/Windows/SkinGraphics.h"

#include <commctrl.h>

#include <cstdio>

namespace {

BossKeySetting Choice;
HWND Dialog = nullptr;
HWND Field = nullptr;

// The boss key is the file's first line; the lines after it (the speed cap) stay as they are.
xNarrowString ReadSettingText()
{
    return ReadSettingsFile();
}

void WriteSetting()
{
    // Not saved when it fails; the choice still holds for this run.
    WriteSettingsFile(ReplaceSettingsLine(ReadSettingsFile(), 0, FormatBossKeySetting(Choice)));
}

// The dialog's font with the skin's face: "MS Shell Dlg" has no Chinese glyphs where the system
// links no fallback font to it (Wine), and the labels would show as boxes.
void UseSkinFace(HWND dialog)
{
    static GdiObject font;
    if (!font) {
        LOGFONTW face = {};
        const auto current = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        if (current == nullptr || GetObjectW(current, sizeof(face), &face) == 0)
            return;
        const xString family = ChooseSkinFontFamily([](const xString& name) {
            Gdiplus::FontFamily candidate(Wide(name));
            return candidate.GetLastStatus() == Gdiplus::Ok && candidate.IsAvailable() != FALSE;
        });
        if (family.IsEmpty() || family.Length() >= LF_FACESIZE)
            return;
        for (uint32_t i = 0; i <= family.Length(); ++i)
            face.lfFaceName[i] = i < family.Length() ? wchar_t(family[i]) : L'\0';
        face.lfCharSet = DEFAULT_CHARSET;
        font.Reset(CreateFontIndirectW(&face));
    }
    if (!font)
        return;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
}

// The game window host that showed the dialog last, until it goes.
HWND DialogHost = nullptr;

HWND HostWindow()
{
    return DialogHost;
}

INT_PTR AnswerBossKeyDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    KLOG("BossKeyProc, hwnd: %0X, msg: %0X, wParam: %0X, lParam: %X", unsigned(reinterpret_cast<uintptr_t>(dialog)),
         unsigned(message), unsigned(wParam), unsigned(lParam));
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message != WM_COMMAND)
        return FALSE;
    if (wParam == WPARAM(kBossKeyEnableBox))
        Choice.Enabled = SendDlgItemMessageW(dialog, kBossKeyEnableBox, BM_GETCHECK, 0, 0) == BST_CHECKED;
    const int id = LOWORD(wParam);
    if (id != IDOK && id != IDCANCEL)
        return FALSE;
    // OK and Escape both apply and save the current choice.
    Choice.Key = uint16_t(SendMessageW(Field, HKM_GETHOTKEY, 0, 0));
    if (Choice.Enabled)
        RegisterBossKey(HostWindow());
    else
        UnregisterBossKey(HostWindow());
    WriteSetting();
    ShowWindow(dialog, SW_HIDE);  // modeless and kept: hidden, not ended
    return TRUE;
}

INT_PTR CALLBACK BossKeyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    return GuardedCall(
        "The boss key dialog", message, [&] { return AnswerBossKeyDialog(dialog, message, wParam, lParam); },
        [] { return INT_PTR(FALSE); });
}

}  // namespace

BossKeySetting CurrentBossKey()
{
    return Choice;
}

bool IsBossKeyEnabled()
{
    return Choice.Enabled;
}

HWND BossKeyDialogWindow()
{
    return Dialog;
}

void LoadBossKeySetting(HWND host)
{
    BossKeySetting saved;
    if (!ParseBossKeySetting(ReadSettingText(), saved))
        return;
    Choice = saved;
    RegisterBossKey(host);
}

void RegisterBossKey(HWND host)
{
    if (host == nullptr)
        return;
    const BOOL result = RegisterHotKey(host, 0, BossKeyModifiers(Choice.Key), BossKeyVirtualKey(Choice.Key));
    KLOG("RegisterHotKey, ret %d", int(result));
}

void UnregisterBossKey(HWND host)
{
    if (host == nullptr)
        return;
    const BOOL result = UnregisterHotKey(host, 0);
    KLOG("UnregisterHotKey, ret %d", int(result));
}

void ForgetBossKeyHost(HWND host)
{
    if (DialogHost == host)
        DialogHost = nullptr;
}

void ShowBossKeyDialog(HWND host)
{
    DialogHost = host;
    if (Dialog != nullptr) {
        ShowWindow(Dialog, SW_SHOW);
        return;  // its controls keep their last state
    }
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_HOTKEY_CLASS;
    InitCommonControlsEx(&controls);
    Dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kBossKeyDialog), nullptr, BossKeyProc, 0);
    if (Dialog == nullptr) {
        KLOG_ERROR("The boss key dialog cannot be created (error %lu)", GetLastError());
        return;
    }
    SetModelessDialog(Dialog);
    UseSkinFace(Dialog);
    Field = GetDlgItem(Dialog, kBossKeyField);
    ShowWindow(Dialog, SW_SHOW);
    SetFocus(Field);
    if (Choice.Key == 0)
        Choice.Key = kDefaultBossKey;
    SendMessageW(Field, HKM_SETHOTKEY, Choice.Key, 0);
    SendDlgItemMessageW(Dialog, kBossKeyEnableBox, BM_SETCHECK, Choice.Enabled ? BST_CHECKED : BST_UNCHECKED, 0);
}
