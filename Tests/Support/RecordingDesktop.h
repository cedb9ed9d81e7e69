#pragma once
// A desktop that shows nothing: it notes every address opened, question asked (answered with
// `Answer`), error shown and taskbar progress, in order.
#include "Engine/Common/Desktop.h"

#include <string>
#include <utility>
#include <vector>

namespace fixture {

struct RecordingDesktop : Desktop
{
    using Message = std::pair<std::u16string, std::u16string>;  // title, text

    std::vector<std::u16string> Opened;
    std::vector<Message> Questions;
    std::vector<Message> Errors;
    std::vector<TaskbarProgress> Taskbar;
    bool Answer = false;  // Cancel

    void OpenInBrowser(const xString& url) override { Opened.push_back(Text(url)); }
    bool AskOkCancel(const xString& title, const xString& text) override
    {
        Questions.emplace_back(Text(title), Text(text));
        return Answer;
    }
    void ShowError(const xString& title, const xString& text) override { Errors.emplace_back(Text(title), Text(text)); }
    void ShowTaskbarProgress(void*, const TaskbarProgress& progress) override { Taskbar.push_back(progress); }

private:
    static std::u16string Text(const xString& text) { return std::u16string(text.Begin(), text.End()); }
};

}  // namespace fixture
