/*
 * Starts GDI+ for the owner's lifetime and shuts it down only when start-up returned a token.
 */
#include "Engine/Common/Windows/Win32Owners.h"

#include <gdiplus.h>

GdiplusStartupOwner::GdiplusStartupOwner()
{
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&Token_, &input, nullptr) != Gdiplus::Ok)
        Token_ = 0;
}

GdiplusStartupOwner::~GdiplusStartupOwner()
{
    if (Token_ != 0)
        Gdiplus::GdiplusShutdown(Token_);
}
