#pragma once
// Where the embedded web page host attaches to a skinned window. A window keeps one slot per
// WebPage element of its layout; the host itself (the browser control and its container) comes
// with the web page issue and registers its factory here. Without a factory no page is made and
// the windows work without one.
#include "Engine/Common/xString.h"
#include "Launcher/UI/Skin/SkinLayout.h"

#include <windows.h>

#include <memory>

class SkinWindow;

class WebPageSlot
{
public:
    virtual ~WebPageSlot();
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual void Navigate(const xString& url) = 0;
    // Puts the page over its owner's client area (screen coordinates).
    virtual void MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

using WebPageFactory = std::unique_ptr<WebPageSlot> (*)(SkinWindow& owner, const SkinWebPageElement& element);
// Installs the factory the skin builder calls for each WebPage element; returns the previous one.
WebPageFactory SetWebPageFactory(WebPageFactory factory);
WebPageFactory GetWebPageFactory();
