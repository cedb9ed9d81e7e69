#pragma once
// The skinned windows' effects outside the launcher, each behind a replaceable function so that
// tests can record the calls: the exit question's message box and the taskbar button's progress.
// (Browser addresses go through OpenUrlInBrowser, web pages through WebPageSlot.)
#include "Launcher/UI/MainFrameRules.h"

#include <windows.h>
#include <shobjidl.h>

#include <cstdint>

// True when the player answered OK.
using ExitQuestionAsker = bool (*)(const ExitQuestion& question);
ExitQuestionAsker SetExitQuestionAsker(ExitQuestionAsker asker);  // null: the system message box
bool AskExitQuestion(const ExitQuestion& question);

struct TaskbarProgressSink
{
    void (*SetState)(HWND window, TBPFLAG state) = nullptr;
    void (*SetValue)(HWND window, uint64_t completed, uint64_t total) = nullptr;
};
TaskbarProgressSink SetTaskbarProgressSink(const TaskbarProgressSink& sink);  // empty: the application's
void ReportTaskbarProgress(HWND window, TBPFLAG state, uint64_t completed, uint64_t total);
