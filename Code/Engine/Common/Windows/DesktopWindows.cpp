/*
 * Implements Desktop on Win32: links open through the shell, OK/Cancel and error boxes appear
 * without an owner window, and taskbar progress goes through the application object; SystemDesktop
 * hands out one function-local instance, made on its first call.
 */
#include "Engine/Common/Desktop.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/Windows/xApplication.h"

#include <shellapi.h>

namespace {

class WindowsDesktop final : public Desktop
{
public:
    void OpenInBrowser(const xString& url) override
    {
        ShellExecuteW(nullptr, L"open", Wide(url), nullptr, nullptr, SW_SHOWMAXIMIZED);
    }

    bool AskOkCancel(const xString& title, const xString& text) override
    {
        // No owner; the system's default language for the buttons.
        const int answer = MessageBoxExW(nullptr, Wide(text), Wide(title), MB_OKCANCEL | MB_DEFBUTTON2,
                                         MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT));
        // Any other answer, whether Cancel, a closed box or a failed call returning 0, counts as
        // Cancel.
        return answer == IDOK;
    }

    void ShowError(const xString& title, const xString& text) override
    {
        MessageBoxW(nullptr, Wide(text), Wide(title), MB_OK | MB_ICONERROR);
    }

    void ShowTaskbarProgress(void* window, const TaskbarProgress& progress) override
    {
        // Before the application object exists or after it is gone, the call does nothing.
        if (GApplication == nullptr)
            return;
        HWND handle = static_cast<HWND>(window);
        GApplication->SetTaskbarProgressState(handle, progress.Shown ? TBPF_INDETERMINATE : TBPF_NOPROGRESS);
        if (progress.Shown)
            GApplication->SetTaskbarProgressValue(handle, progress.Completed, progress.Total);
    }
};

}  // namespace

Desktop& SystemDesktop()
{
    static WindowsDesktop desktop;
    return desktop;
}
