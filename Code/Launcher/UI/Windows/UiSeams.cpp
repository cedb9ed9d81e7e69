/*
 * Keeps the replaceable hooks for the exit question, taskbar progress and the web page factory in
 * file-level variables. Each setter installs the new hook and returns the previous one, so a
 * caller can restore it afterwards. When a hook is empty, the callers fall back to the system
 * message box or to the application's taskbar calls.
 */
#include "Launcher/UI/Windows/UiSeams.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/UI/Windows/WebPageSlot.h"

namespace {

ExitQuestionAsker CurrentAsker = nullptr;
TaskbarProgressSink CurrentSink;
WebPageFactory CurrentPageFactory = nullptr;

bool AskWithMessageBox(const ExitQuestion& question)
{
    // No owner; Cancel is the default button; the system's default language for the buttons.
    const int answer = MessageBoxExW(nullptr, Wide(question.Text), Wide(question.Title), MB_OKCANCEL | MB_DEFBUTTON2,
                                     MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT));
    // Only OK counts as yes; Cancel, closing the box or a failed call (which returns 0) all give
    // false.
    return answer == IDOK;
}

void ApplicationSetState(HWND window, TBPFLAG state)
{
    // Without an application the progress report is dropped.
    if (GApplication != nullptr)
        GApplication->SetTaskbarProgressState(window, state);
}

void ApplicationSetValue(HWND window, uint64_t completed, uint64_t total)
{
    if (GApplication != nullptr)
        GApplication->SetTaskbarProgressValue(window, completed, total);
}

}  // namespace

ExitQuestionAsker SetExitQuestionAsker(ExitQuestionAsker asker)
{
    ExitQuestionAsker previous = CurrentAsker;
    CurrentAsker = asker;
    return previous;
}

bool AskExitQuestion(const ExitQuestion& question)
{
    return CurrentAsker != nullptr ? CurrentAsker(question) : AskWithMessageBox(question);
}

TaskbarProgressSink SetTaskbarProgressSink(const TaskbarProgressSink& sink)
{
    TaskbarProgressSink previous = CurrentSink;
    CurrentSink = sink;
    return previous;
}

void ReportTaskbarProgress(HWND window, TBPFLAG state, uint64_t completed, uint64_t total)
{
    (CurrentSink.SetState != nullptr ? CurrentSink.SetState : ApplicationSetState)(window, state);
    // With no progress shown, only the state is set and the value call is skipped.
    if (state != TBPF_NOPROGRESS)
        (CurrentSink.SetValue != nullptr ? CurrentSink.SetValue : ApplicationSetValue)(window, completed, total);
}

WebPageSlot::~WebPageSlot() = default;

WebPageFactory SetWebPageFactory(WebPageFactory factory)
{
    WebPageFactory previous = CurrentPageFactory;
    CurrentPageFactory = factory;
    return previous;
}

WebPageFactory GetWebPageFactory()
{
    // Null until a factory is set; CreateApplication installs MakeWebPageHost.
    return CurrentPageFactory;
}
