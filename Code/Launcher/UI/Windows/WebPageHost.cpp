/*
 * Hosts the system web browser control in a popup over a skinned window's page element. The
 * constructor makes the control on temporary storage, then creates the popup, subclasses it and
 * registers it for keys. It then activates the control in place and sizes it. Each failed step is
 * logged, and later steps skip whatever is missing. The shared WebPageSite holds the COM objects,
 * the popup's handle and the external dispatch that pages call. The destructor undoes this setup
 * from the events back to the popup.
 */
#include "Launcher/UI/Windows/WebPageHost.h"

#include "DeploySettings.h"
#include "Engine/Common/GuardedCall.h"
#include "Engine/Common/Windows/UiOwners.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Engine/Common/xLog.h"
#include "Launcher/UI/WebBridgeRules.h"
#include "Launcher/UI/Windows/SkinWindow.h"
#include "Launcher/UI/Windows/WebPageSite.h"

#include <commctrl.h>
#include <exdisp.h>
#include <ocidl.h>
#include <oleauto.h>

namespace {

// The browser's way of calling window.external: the dispatch id of the name, then the method
// with the arguments stored last first.
HRESULT CallExternal(ExternalDispatch& external, const xStringList& scriptArguments)
{
    // Only the name Invoke_Client is looked up, as a page calling it through window.external
    // would.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Invoke_Client")};
    DISPID id = 0;
    HRESULT result = external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(result))
        return result;
    VariantArray arguments;
    // IDispatch takes arguments in reverse order, so ["a", "b"] is stored as "b", "a". The i-- > 0
    // test also ends at once on an empty list.
    for (size_t i = scriptArguments.Size(); i-- > 0;)
        arguments.PushString(scriptArguments[i]);
    // No named arguments are passed, and no result or exception details are requested.
    DISPPARAMS params = {arguments.Data(), nullptr, UINT(arguments.Size()), 0};
    result = external.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    return result;
}

}  // namespace

bool WebPageHost::DeliverBridgeTestCall(LPARAM lParam)
{
    // The deployment setting is checked before the message data is read at all.
    if (!BridgeTestCallsAllowed(xNarrowString(Deploy::kBridgeTestCalls)))
        return false;
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    const DWORD kMaxBytes = 64 * 1024;
    // The data must carry the test marker and hold between 2 bytes and 64 KiB.
    if (data == nullptr || data->dwData != kBridgeTestCallMarker || data->lpData == nullptr || data->cbData < 2 ||
        data->cbData > kMaxBytes)
        return false;
    const auto* units = static_cast<const char16_t*>(data->lpData);
    // An odd byte count drops its last byte, and trailing zero units are trimmed. For example, 10
    // bytes holding "ab" plus three zeros give 5 units, then 2.
    uint32_t count = uint32_t(data->cbData / sizeof(char16_t));
    while (count > 0 && units[count - 1] == 0)
        --count;
    xString page;
    xStringList arguments;
    if (!ReadBridgeTestCall(xString(units, count), page, arguments))
        return false;
    KLOG("Bridge test call (local deployment) as the page %s", LoggableText(page, 256).CStr());
    ExternalDispatch& external = Site_->External;
    // For this call, the dispatch sees the page address named in the message instead of the
    // calling document's. The normal reader is restored right after, so real page calls are judged
    // by their own document again.
    external.SetCallerAddressReader([page](IServiceProvider*) { return page; });
    const HRESULT result = CallExternal(external, arguments);
    external.SetCallerAddressReader(&CallerDocumentAddress);
    KLOG("Bridge test call answered 0x%08X", unsigned(result));
    // True marks the message as handled, whatever the external call answered.
    return true;
}

bool WebPageHost::PreTranslateKey(const MSG& message)
{
    // Backspace is left to the field; everything else may be an accelerator of the page. The key
    // is dispatched as usual afterwards, whatever the browser answered.
    if (!(message.message == WM_KEYDOWN && message.wParam == VK_BACK))
        Site_->TranslateKey(message);
    // False leaves the key to the normal dispatch.
    return false;
}

LRESULT CALLBACK WebPageHost::PageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                            DWORD_PTR data)
{
    // Both the guarded handler and its fallback end in DefSubclassProc for anything that is not a
    // handled test call.
    return GuardedCall(
        "The web page window", message,
        [&]() -> LRESULT {
            // The subclass data is this host, set in Configure.
            if (message == WM_COPYDATA && reinterpret_cast<WebPageHost*>(data)->DeliverBridgeTestCall(lParam))
                return TRUE;
            return DefSubclassProc(window, message, wParam, lParam);
        },
        [&] { return DefSubclassProc(window, message, wParam, lParam); });
}

// The site is made with new and later let go through Release in the destructor, never deleted
// directly.
WebPageHost::WebPageHost(SkinWindow& owner, const SkinWebPageElement& element, const xNarrowString& portal)
    : Site_(new WebPageSite())
{
    Site_->External.SetPortal(portal);
    CreateControl();
    Configure(owner, element);
}

WebPageHost::~WebPageHost()
{
    if (GApplication != nullptr)
        GApplication->RemoveKeyTarget(this);
    // The dispatch loses its owner and the events are unadvised before the control is deactivated
    // and closed. The popup's subclass is removed before its handle is released.
    Site_->External.SetOwner(nullptr);
    Events_.Reset();
    if (Site_->InPlaceObject)
        Site_->InPlaceObject->InPlaceDeactivate();
    if (Site_->Ole) {
        Site_->Ole->Close(OLECLOSE_NOSAVE);
        Site_->Ole->SetClientSite(nullptr);
    }
    Site_->InPlaceObject.Reset();
    Site_->Ole.Reset();
    Site_->Storage.Reset();
    if (Page_) {
        RemoveWindowSubclass(Page_.Get(), &PageProcedure, 0);
        Site_->PageWindow = nullptr;
        Page_.Reset();
    }
    Site_->Release();  // the control may still hold references; the last one frees the site
}

void WebPageHost::CreateControl()
{
    // A temporary compound file without a name is the control's storage; without it there is no
    // control, and the popup stays blank.
    HRESULT result = StgCreateDocfile(nullptr, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0,
                                      Site_->Storage.Receive());
    if (FAILED(result)) {
        KLOG_ERROR("StgCreateDocfile错误 (0x%08X): the web page stays blank", unsigned(result));
        return;
    }
    result = OleCreate(CLSID_WebBrowser, IID_IOleObject, OLERENDER_DRAW, nullptr, &Site_->Client,
                       Site_->Storage.Get(), Site_->Ole.ReceiveVoid());
    if (FAILED(result) || !Site_->Ole) {
        Site_->Ole.Reset();
        KLOG_ERROR("Ole创建失败 (0x%08X): the web page stays blank", unsigned(result));
        return;
    }
    // On failure InPlaceObject stays empty, and SizeControl checks for that.
    result = Site_->Ole->QueryInterface(IID_IOleInPlaceObject, Site_->InPlaceObject.ReceiveVoid());
    if (FAILED(result))
        KLOG_ERROR("OleInPlaceObject创建失败 (0x%08X)", unsigned(result));
}

void WebPageHost::Configure(SkinWindow& owner, const SkinWebPageElement& element)
{
    // Without the owner's window or the application no popup is made, so Show, Hide and MoveTo
    // later do nothing.
    if (!owner.HasWindow() || GApplication == nullptr)
        return;
    Width_ = element.Width;
    Height_ = element.Height;
    HWND page = CreateWindowExW(0, L"OrrWindow", L"WebPage", WS_POPUP | WS_VISIBLE, element.PosX, element.PosY,
                                element.Width, element.Height, owner.GetHandle(), nullptr, GApplication->Instance,
                                nullptr);
    if (page == nullptr) {
        KLOG_ERROR("The web page window could not be created (error %u)", unsigned(GetLastError()));
        return;
    }
    Page_.Reset(page);
    Site_->PageWindow = page;
    Site_->External.SetPageWindow(page);
    Site_->External.SetOwner(&owner);
    // The subclass carries this pointer for PageProcedure; the destructor removes it with the same
    // id 0.
    SetWindowSubclass(page, &PageProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
    GApplication->AddKeyTarget(page, this);
    if (!Site_->Ole)
        KLOG_ERROR("ActiveX对象为空: the web page stays blank");
    else
        Activate();
    // Sizing comes after activation so that SetExtent and SetObjectRects reach an active control;
    // otherwise the rectangle is only stored.
    SizeControl(element.Width, element.Height);
    MoveWindow(page, element.PosX, element.PosY, element.Width, element.Height, TRUE);
    ShowWindow(page, SW_SHOW);
}

void WebPageHost::Activate()
{
    RECT& rect = Site_->InPlaceRect;
    // An empty rectangle takes the popup's client area, so the first activation has a size even
    // before SizeControl runs.
    if (IsRectEmpty(&rect))
        rect = Site_->PageClientRect();
    if (Site_->Activated)
        return;
    // Set before DoVerb, so DoVerb runs at most once per host, even when it fails.
    Site_->Activated = true;
    HRESULT result = Site_->Ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, &Site_->Client, 0, Site_->PageWindow, &rect);
    if (FAILED(result)) {
        KLOG_ERROR("关于INPLACE的DoVerb错误 (0x%08X)", unsigned(result));
        return;
    }
    // Browser events come to the external dispatch, which refuses them (only its method is
    // callable), as the control expects a sink.
    IWebBrowser2* browser = Site_->Browser();
    ComPtr<IConnectionPointContainer> points;
    if (browser == nullptr ||
        FAILED(browser->QueryInterface(IID_IConnectionPointContainer, points.ReceiveVoid())) || !points) {
        KLOG_ERROR("枚举IConnectionPointContainer接口失败");
        return;
    }
    IConnectionPoint* point = nullptr;
    if (FAILED(points->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)) || point == nullptr) {
        KLOG_ERROR("FindConnectionPoint失败");
        return;
    }
    if (!Events_.Advise(point, static_cast<IDispatch*>(&Site_->External)))
        KLOG_ERROR("IConnectionPoint::Advise失败");
}

void WebPageHost::SizeControl(int32_t width, int32_t height)
{
    // Right and bottom are one less than the size: a 300 x 200 page gives {0, 0, 299, 199}.
    RECT rect = {0, 0, width - 1, height - 1};
    // Before activation the rectangle is only stored, for Activate to use.
    if (Site_->Activated && Site_->Ole && Site_->InPlaceObject) {
        SIZEL extent = {width - 1, height - 1};
        if (FAILED(Site_->Ole->SetExtent(DVASPECT_CONTENT, &extent)))
            KLOG_ERROR("SetExtent 错误");
        if (FAILED(Site_->InPlaceObject->SetObjectRects(&rect, &rect)))
            KLOG_ERROR("SetObjectRects 错误");
        else
            Site_->InPlaceRect = rect;
    } else {
        Site_->InPlaceRect = rect;
    }
}

void WebPageHost::Show()
{
    if (Site_->PageWindow != nullptr)
        ShowWindow(Site_->PageWindow, SW_SHOW);
}

void WebPageHost::Hide()
{
    if (Site_->PageWindow != nullptr)
        ShowWindow(Site_->PageWindow, SW_HIDE);
}

void WebPageHost::Navigate(const xString& url)
{
    IWebBrowser2* browser = Site_->Ole ? Site_->Browser() : nullptr;
    if (browser == nullptr)
        return;
    browser->put_Silent(VARIANT_TRUE);  // no script error dialogs
    BstrString address(url);
    // One empty VARIANT serves for the flags, target frame, post data and headers.
    VARIANT empty;
    VariantInit(&empty);
    const HRESULT result = browser->Navigate(address.Get(), &empty, &empty, &empty, &empty);
    if (FAILED(result))
        KLOG_ERROR("Navigate failed (0x%08X)", unsigned(result));
}

void WebPageHost::MoveTo(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (Site_->PageWindow == nullptr)
        return;
    MoveWindow(Site_->PageWindow, x, y, width, height, TRUE);
    // The control is resized only when the size changed; a plain move touches just the popup.
    if (width != Width_ || height != Height_) {
        Width_ = width;
        Height_ = height;
        SizeControl(width, height);
    }
}

HWND WebPageHost::PageWindow() const
{
    return Site_->PageWindow;
}

bool WebPageHost::HasControl() const
{
    return Site_->Ole && Site_->Activated;
}

ExternalDispatch& WebPageHost::External()
{
    return Site_->External;
}

std::unique_ptr<WebPageSlot> MakeWebPageHost(SkinWindow& owner, const SkinWebPageElement& element)
{
    // The portal whose pages may call the launcher comes from the deployment settings.
    return std::make_unique<WebPageHost>(owner, element, xNarrowString(Deploy::kPortalServer));
}
