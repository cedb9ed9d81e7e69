#pragma once
// Message boxes of any process: the dialog of class "#32770" with its text, its visible push
// buttons and its default button, and answering one by pressing a button.
#include <windows.h>

#include <string>
#include <vector>

struct MessageBoxButton
{
    int Id = 0;
    std::string Text;
    HWND Handle = nullptr;
};

struct MessageBoxFacts
{
    HWND Box = nullptr;
    std::string Title;
    std::string Text;
    std::vector<MessageBoxButton> Buttons;  // visible ones, left to right as created
    int DefaultId = 0;                      // 0: none
};

MessageBoxFacts ReadMessageBox(HWND box);
std::string DescribeMessageBox(const MessageBoxFacts& facts);
// Presses the button with that id (BM_CLICK, as a mouse click on it would); false when the box
// has no such visible button.
bool PressMessageBoxButton(const MessageBoxFacts& facts, int id, unsigned timeoutMs);
