#pragma once
// What the probe target draws, at places the probe's tests know: Chinese text in two boxes of
// the main window (GDI+ and GDI), and a per-pixel-alpha picture in the layered window.
#include "Engine/Common/xString.h"
#include "TargetLog.h"

#include <windows.h>

constexpr const wchar_t* kMainTitle = L"Korvane 探針 \"主視窗\"";
constexpr const wchar_t* kLayeredTitle = L"載入中";
constexpr int kMainWidth = 480, kMainHeight = 300;
constexpr int kLayeredWidth = 300, kLayeredHeight = 200;
constexpr int kGap = 40;  // between the main and the layered window
constexpr COLORREF kMainBackground = RGB(24, 48, 96);
// Text boxes in client coordinates (left, top, right, bottom).
constexpr RECT kGdiplusTextBox{20, 20, 460, 80};
constexpr RECT kGdiTextBox{20, 110, 460, 170};

// Paints the main window; logs once how the fonts were found ("font gdiplus ..." and
// "font gdi ...").
void PaintMainWindow(HWND window, HDC dc, const xString& fontFamily, TargetLog& log);
// Gives the layered window its picture through UpdateLayeredWindow.
bool PaintLayeredWindow(HWND window, const xString& fontFamily);
