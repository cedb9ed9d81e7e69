/*
 * Implements the container the browser control calls into. QueryInterface hands out one of the
 * member objects by interface ID, and each member sends its reference counting back here, so every
 * interface shares References_. All geometry comes from PageWindow's client rectangle: GetWindow,
 * GetBorder and the window context report it, and the window context also stores it in
 * InPlaceRect. In-place activation waits for Activated. Keys reach the control only through the
 * browser pointer that Browser() caches from Ole. The context menu is suppressed, and
 * window.external is the External member.
 */
#include "Launcher/UI/Windows/WebPageSite.h"
#include "Engine/Common/GuardedCall.h"
#include "Engine/Common/Windows/UiOwners.h"

#include "Engine/Common/xLog.h"

#include <exdispid.h>

namespace {

// The control shows no 3D border, fills forms, navigates in place and runs its page's controls.
const DWORD kHostFlags = DOCHOSTUIFLAG_NO3DBORDER | DOCHOSTUIFLAG_ENABLE_FORMS_AUTOCOMPLETE |
                         DOCHOSTUIFLAG_ENABLE_INPLACE_NAVIGATION | DOCHOSTUIFLAG_ENABLE_ACTIVEX_INACTIVATE_MODE;
static_assert(kHostFlags == 0x20014004, "the document host flags");

}  // namespace

WebPageSite::WebPageSite() = default;

// Picks a member by interface ID and casts it to the exact interface pointer asked for, so the
// vtable matches. IUnknown, IDispatch and the DWebBrowserEvents2 event sink all resolve to
// External's IDispatch. An unknown ID leaves *object null and returns E_NOINTERFACE without adding
// a reference.
HRESULT WebPageSite::QueryInterface(REFIID riid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID_DWebBrowserEvents2))
        *object = static_cast<IDispatch*>(&External);
    else if (IsEqualIID(riid, __uuidof(IDispatchEx)))  // so that the browser names its caller
        *object = static_cast<IDispatchEx*>(&External);
    else if (IsEqualIID(riid, IID_IOleClientSite))
        *object = static_cast<IOleClientSite*>(&Client);
    else if (IsEqualIID(riid, IID_IOleInPlaceSite))
        *object = static_cast<IOleInPlaceSite*>(&InPlace);
    else if (IsEqualIID(riid, IID_IOleInPlaceFrame) || IsEqualIID(riid, IID_IOleInPlaceUIWindow))
        *object = static_cast<IOleInPlaceFrame*>(&Frame);
    else if (IsEqualIID(riid, IID_IDocHostUIHandler))
        *object = static_cast<IDocHostUIHandler*>(&Ui);
    else
        return E_NOINTERFACE;
    // Each interface handed out adds a reference to the whole object, as COM requires of a
    // successful QueryInterface.
    AddRef();
    return S_OK;
}

ULONG WebPageSite::AddRef()
{
    return ULONG(InterlockedIncrement(&References_));
}

// When the count reaches zero the object deletes itself and its members with it. Nothing,
// including this method's own caller, may touch the object after that, so the result is taken from
// the local count.
ULONG WebPageSite::Release()
{
    const LONG left = InterlockedDecrement(&References_);
    if (left == 0)
        delete this;
    return ULONG(left);
}

// Caches the result, so only the first successful call queries Ole. Ole must be set before this
// call, or it logs and returns null.
IWebBrowser2* WebPageSite::Browser()
{
    if (Browser_)
        return Browser_.Get();
    if (!Ole) {
        KLOG_ERROR("Ole对象为空");
        return nullptr;
    }
    const HRESULT result = Ole->QueryInterface(IID_IWebBrowser2, Browser_.ReceiveVoid());
    if (FAILED(result) || !Browser_) {
        KLOG_ERROR("QueryInterface IID_IWebBrowser2 失败 (0x%08X)", unsigned(result));
        // Clearing the cache on failure makes the next call query again instead of returning a
        // half-set pointer.
        Browser_.Reset();
        return nullptr;
    }
    return Browser_.Get();
}

// Reads only the cached pointer and never queries one itself. Keys therefore do nothing until
// Browser() has succeeded once.
void WebPageSite::TranslateKey(const MSG& message)
{
    IWebBrowser2* browser = Browser_ ? Browser_.Get() : nullptr;
    if (browser == nullptr)
        return;
    ComPtr<IOleInPlaceActiveObject> active;
    if (SUCCEEDED(browser->QueryInterface(IID_IOleInPlaceActiveObject, active.ReceiveVoid())) && active) {
        // TranslateAccelerator takes a non-const MSG*, so the control gets a copy and the caller's
        // message stays as it was.
        MSG copy = message;
        active->TranslateAccelerator(&copy);  // its answer changes nothing: the key goes on anyway
    }
}

// Without a page window the result is the all-zero rectangle, so the control is placed with no
// size.
RECT WebPageSite::PageClientRect() const
{
    RECT rect = {};
    if (PageWindow != nullptr)
        GetClientRect(PageWindow, &rect);
    return rect;
}

// Client site.
HRESULT WebPageSite::ClientSite::SaveObject() { return S_OK; }
HRESULT WebPageSite::ClientSite::GetMoniker(DWORD, DWORD, IMoniker** moniker)
{
    if (moniker != nullptr)
        *moniker = nullptr;
    return E_NOTIMPL;
}
HRESULT WebPageSite::ClientSite::GetContainer(IOleContainer** container)
{
    if (container != nullptr)
        *container = nullptr;
    // There is no container object to hand out, so the out pointer is cleared and the call fails.
    return E_FAIL;
}
HRESULT WebPageSite::ClientSite::ShowObject() { return S_OK; }
HRESULT WebPageSite::ClientSite::OnShowWindow(BOOL) { return S_OK; }
HRESULT WebPageSite::ClientSite::RequestNewObjectLayout() { return S_OK; }

// In-place site.
HRESULT WebPageSite::InPlaceSite::GetWindow(HWND* window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = Site.PageWindow;
    return S_OK;
}
HRESULT WebPageSite::InPlaceSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
// Answers S_FALSE, which refuses activation, until the owner sets Activated. Once activation is
// allowed, it records that the control asked, in CanActivateAcknowledged.
HRESULT WebPageSite::InPlaceSite::CanInPlaceActivate()
{
    if (!Site.Activated)
        return S_FALSE;
    Site.CanActivateAcknowledged = true;
    return S_OK;
}
HRESULT WebPageSite::InPlaceSite::OnInPlaceActivate() { return S_OK; }
HRESULT WebPageSite::InPlaceSite::OnUIActivate() { return S_OK; }
HRESULT WebPageSite::InPlaceSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                   LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    // The work is done in WebPageSite::WindowContext. GuardedCall is given E_UNEXPECTED as its
    // second callable's result.
    return GuardedCall(
        "The page's window context", 0, [&] { return Site.WindowContext(frame, document, position, clip, info); },
        [] { return E_UNEXPECTED; });
}

HRESULT WebPageSite::WindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                   LPRECT clip, LPOLEINPLACEFRAMEINFO info)
{
    // The frame goes out through an out pointer, so it carries a reference the control later
    // releases. That is the AddRef below.
    if (frame != nullptr) {
        *frame = &Frame;
        AddRef();
    }
    // No separate document window: the frame alone is the UI window.
    if (document != nullptr)
        *document = nullptr;
    // Position and clip are the same rectangle, the whole client area of the page window. With no
    // page window both are zero.
    const RECT client = PageClientRect();
    if (position != nullptr)
        *position = client;
    if (clip != nullptr)
        *clip = client;
    // Kept so the owner can see the last rectangle the control was given.
    InPlaceRect = client;
    if (info != nullptr) {
        info->cb = sizeof(OLEINPLACEFRAMEINFO);
        info->fMDIApp = FALSE;
        // The frame window reported is PageWindow's parent, not PageWindow, while GetWindow
        // answers PageWindow.
        info->hwndFrame = PageWindow != nullptr ? GetParent(PageWindow) : nullptr;
        info->haccel = nullptr;
        info->cAccelEntries = 0;
    }
    return S_OK;
}
HRESULT WebPageSite::InPlaceSite::Scroll(SIZE) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceSite::OnUIDeactivate(BOOL) { return S_OK; }
HRESULT WebPageSite::InPlaceSite::OnInPlaceDeactivate() { return S_OK; }
HRESULT WebPageSite::InPlaceSite::DiscardUndoState() { return S_OK; }
HRESULT WebPageSite::InPlaceSite::DeactivateAndUndo() { return S_OK; }
HRESULT WebPageSite::InPlaceSite::OnPosRectChange(LPCRECT) { return S_OK; }

// In-place frame.
HRESULT WebPageSite::InPlaceFrame::GetWindow(HWND* window)
{
    if (window == nullptr)
        return E_POINTER;
    *window = Site.PageWindow;
    return S_OK;
}
HRESULT WebPageSite::InPlaceFrame::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceFrame::GetBorder(LPRECT border)
{
    if (border == nullptr)
        return E_POINTER;
    *border = Site.PageClientRect();
    return S_OK;
}
HRESULT WebPageSite::InPlaceFrame::RequestBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT WebPageSite::InPlaceFrame::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
HRESULT WebPageSite::InPlaceFrame::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }
HRESULT WebPageSite::InPlaceFrame::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceFrame::SetMenu(HMENU, HOLEMENU, HWND) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceFrame::RemoveMenus(HMENU) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceFrame::SetStatusText(LPCOLESTR) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceFrame::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT WebPageSite::InPlaceFrame::TranslateAccelerator(LPMSG message, WORD)
{
    // The message ID is passed to GuardedCall alongside its label. Whatever happens inside, the
    // frame answers S_OK.
    if (message != nullptr)
        GuardedCall("The page's key", message->message, [&] { Site.TranslateKey(*message); }, [] {});
    return S_OK;
}

// Document host handler.
HRESULT WebPageSite::UiHandler::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*)
{
    return S_OK;  // shown by us, that is: not at all
}
HRESULT WebPageSite::UiHandler::GetHostInfo(DOCHOSTUIINFO* info)
{
    if (info == nullptr)
        return E_POINTER;
    info->cbSize = sizeof(DOCHOSTUIINFO);
    // The same flag set is sent every time the control asks. The static_assert at the top pins its
    // combined value.
    info->dwFlags = kHostFlags;
    info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
    info->pchHostCss = nullptr;
    info->pchHostNS = nullptr;
    return S_OK;
}
HRESULT WebPageSite::UiHandler::ShowUI(DWORD, IOleInPlaceActiveObject*, IOleCommandTarget*, IOleInPlaceFrame*,
                                       IOleInPlaceUIWindow*)
{
    return E_NOTIMPL;
}
HRESULT WebPageSite::UiHandler::HideUI() { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::UpdateUI() { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::EnableModeless(BOOL) { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::OnDocWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::OnFrameWindowActivate(BOOL) { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return E_NOTIMPL; }
HRESULT WebPageSite::UiHandler::GetOptionKeyPath(LPOLESTR* key, DWORD)
{
    if (key != nullptr)
        *key = nullptr;
    return E_NOTIMPL;
}
HRESULT WebPageSite::UiHandler::GetDropTarget(IDropTarget*, IDropTarget** replacement)
{
    if (replacement != nullptr)
        *replacement = nullptr;
    return E_NOTIMPL;
}
HRESULT WebPageSite::UiHandler::GetExternal(IDispatch** external)
{
    if (external == nullptr)
        return E_POINTER;
    // An out pointer carries a reference, which the control releases when it is done.
    *external = &Site.External;
    Site.AddRef();
    return S_OK;
}
HRESULT WebPageSite::UiHandler::TranslateUrl(DWORD, LPWSTR, LPWSTR* translated)
{
    if (translated != nullptr)
        *translated = nullptr;
    return E_NOTIMPL;
}
HRESULT WebPageSite::UiHandler::FilterDataObject(IDataObject*, IDataObject** filtered)
{
    if (filtered != nullptr)
        *filtered = nullptr;
    return E_NOTIMPL;
}
