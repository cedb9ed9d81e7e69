#pragma once
// The embedded web page of a skinned window: a borderless popup "WebPage" owned by the window
// and kept over its page area, holding the system's web browser control (in place, no context
// menu, no 3D border) whose page reaches the window through window.external. When the control
// cannot be made the popup stays, blank, and the failure is in the log.
#include "Engine/Common/Windows/UiOwners.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/UI/Windows/WebPageSlot.h"

#include <windows.h>
#include <ocidl.h>

class WebPageSite;
class ExternalDispatch;

class WebPageHost : public WebPageSlot, public xKeyTarget
{
public:
    // Makes the page for `element` of `owner` (which must have its window) with the portal whose
    // pages may call the launcher.
    WebPageHost(SkinWindow& owner, const SkinWebPageElement& element, const xNarrowString& portal);
    ~WebPageHost() override;  // takes the control down and destroys the popup

    void Show() override;
    void Hide() override;
    void Navigate(const xString& url) override;
    void MoveTo(int32_t x, int32_t y, int32_t width, int32_t height) override;

    HWND PageWindow() const;
    bool HasControl() const;  // the browser control was made and activated
    ExternalDispatch& External();
    // Keys for the page's windows, from the message loop before they are dispatched.
    bool PreTranslateKey(const MSG& message) override;

private:
    // The page popup's own messages: the local deployment's test calls (WM_COPYDATA, see
    // WebBridgeRules.h), handed to window.external as the browser's call would be.
    static LRESULT CALLBACK PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                          DWORD_PTR data);
    bool DeliverBridgeTestCall(LPARAM lParam);
    void CreateControl();
    void Configure(SkinWindow& owner, const SkinWebPageElement& element);
    void Activate();
    void SizeControl(int32_t width, int32_t height);

    WebPageSite* Site_;
    WindowHandle Page_;  // the popup; the site only borrows its handle
    ConnectionAdvice Events_;
    int32_t Width_ = 0, Height_ = 0;
};

// The factory the skin builder calls for WebPage elements: hosts whose pages may call the
// launcher when they come from the deployment's portal.
std::unique_ptr<WebPageSlot> MakeWebPageHost(SkinWindow& owner, const SkinWebPageElement& element);
