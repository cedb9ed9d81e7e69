/*
 * The embedder fills the public fields and the interface members read them back. PageWindow gives
 * every rectangle and window handle. Activated must be set before the control asks
 * CanInPlaceActivate, or activation is refused. Ole must be set before Browser() can find the
 * browser. The object starts with one reference owned by its creator. It is freed only when
 * Release brings the count to zero, so it must be created with new.
 */
#pragma once
// The COM side of the web page host: one reference-counted object that offers the browser
// control its container (client site, in-place site, in-place frame, document host handler) and
// the page its window.external. Each interface sits in a member of its own and forwards
// QueryInterface, AddRef and Release to the object, which deletes itself at the last Release.
#include "Engine/Common/Windows/Win32Owners.h"
#include "Launcher/UI/Windows/ExternalDispatch.h"

#include <windows.h>
#include <exdisp.h>
#include <mshtmhst.h>
#include <oleidl.h>

class WebPageSite
{
public:
    WebPageSite();
    // Copying is deleted because every interface member holds a reference to its own WebPageSite.
    WebPageSite(const WebPageSite&) = delete;
    WebPageSite& operator=(const WebPageSite&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object);
    ULONG AddRef();
    ULONG Release();

    // The browser (IWebBrowser2) of the control, asked for once and kept; null without a control.
    IWebBrowser2* Browser();
    // Hands a key message to the control (Tab and Enter inside the page).
    void TranslateKey(const MSG& message);
    // The page window's client rectangle.
    RECT PageClientRect() const;
    // The in-place site's window context (frame, position, clip and frame information).
    HRESULT WindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
                          LPOLEINPLACEFRAMEINFO info);

    // Each interface's IUnknown methods are the object's.
    template <typename Interface>
    struct Forwarding : Interface
    {
        // Keeps the owning site, so the member shares its lifetime and its single reference count.
        explicit Forwarding(WebPageSite& site) : Site(site) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override { return Site.QueryInterface(riid, object); }
        ULONG STDMETHODCALLTYPE AddRef() override { return Site.AddRef(); }
        ULONG STDMETHODCALLTYPE Release() override { return Site.Release(); }
        WebPageSite& Site;
    };
    // The interfaces, in the order the container offers them.
    using Unknown = Forwarding<IUnknown>;
    // Answers the control's client-site questions with fixed results. There is no moniker and no
    // container.
    struct ClientSite : Forwarding<IOleClientSite>
    {
        using Forwarding::Forwarding;
        HRESULT STDMETHODCALLTYPE SaveObject() override;
        HRESULT STDMETHODCALLTYPE GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
        HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override;
        HRESULT STDMETHODCALLTYPE ShowObject() override;
        HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL show) override;
        HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override;
    };
    // Reports PageWindow and its client area to the control, and gates activation on Activated.
    struct InPlaceSite : Forwarding<IOleInPlaceSite>
    {
        using Forwarding::Forwarding;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
        HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override;
        HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override;
        HRESULT STDMETHODCALLTYPE OnUIActivate() override;
        HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                                   LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
        HRESULT STDMETHODCALLTYPE Scroll(SIZE extent) override;
        HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL undoable) override;
        HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override;
        HRESULT STDMETHODCALLTYPE DiscardUndoState() override;
        HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override;
        HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT position) override;
    };
    // Serves both IOleInPlaceFrame and IOleInPlaceUIWindow. Its only real work is GetWindow,
    // GetBorder and passing keys on.
    struct InPlaceFrame : Forwarding<IOleInPlaceFrame>
    {
        using Forwarding::Forwarding;
        HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
        HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;
        HRESULT STDMETHODCALLTYPE GetBorder(LPRECT border) override;
        HRESULT STDMETHODCALLTYPE RequestBorderSpace(LPCBORDERWIDTHS widths) override;
        HRESULT STDMETHODCALLTYPE SetBorderSpace(LPCBORDERWIDTHS widths) override;
        HRESULT STDMETHODCALLTYPE SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR name) override;
        HRESULT STDMETHODCALLTYPE InsertMenus(HMENU menu, LPOLEMENUGROUPWIDTHS widths) override;
        HRESULT STDMETHODCALLTYPE SetMenu(HMENU menu, HOLEMENU shared, HWND objectWindow) override;
        HRESULT STDMETHODCALLTYPE RemoveMenus(HMENU menu) override;
        HRESULT STDMETHODCALLTYPE SetStatusText(LPCOLESTR text) override;
        HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, WORD id) override;
    };
    // Supplies the host flags, hides the context menu and hands out External as window.external.
    // Most other methods answer E_NOTIMPL.
    struct UiHandler : Forwarding<IDocHostUIHandler>
    {
        using Forwarding::Forwarding;
        HRESULT STDMETHODCALLTYPE ShowContextMenu(DWORD id, POINT* point, IUnknown* target, IDispatch* object) override;
        HRESULT STDMETHODCALLTYPE GetHostInfo(DOCHOSTUIINFO* info) override;
        HRESULT STDMETHODCALLTYPE ShowUI(DWORD id, IOleInPlaceActiveObject* active, IOleCommandTarget* target,
                                         IOleInPlaceFrame* frame, IOleInPlaceUIWindow* document) override;
        HRESULT STDMETHODCALLTYPE HideUI() override;
        HRESULT STDMETHODCALLTYPE UpdateUI() override;
        HRESULT STDMETHODCALLTYPE EnableModeless(BOOL enable) override;
        HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL activate) override;
        HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL activate) override;
        HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT border, IOleInPlaceUIWindow* window, BOOL frameWindow) override;
        HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG message, const GUID* group, DWORD id) override;
        HRESULT STDMETHODCALLTYPE GetOptionKeyPath(LPOLESTR* key, DWORD reserved) override;
        HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget* target, IDropTarget** replacement) override;
        HRESULT STDMETHODCALLTYPE GetExternal(IDispatch** external) override;
        HRESULT STDMETHODCALLTYPE TranslateUrl(DWORD reserved, LPWSTR url, LPWSTR* translated) override;
        HRESULT STDMETHODCALLTYPE FilterDataObject(IDataObject* object, IDataObject** filtered) override;
    };

    // Declared first, so it is constructed before External, which is handed its address.
    Unknown Identity{*this};
    ExternalDispatch External{&Identity};
    // These four are constructed with *this, and each forwards IUnknown calls to the site.
    ClientSite Client{*this};
    InPlaceSite InPlace{*this};
    InPlaceFrame Frame{*this};
    UiHandler Ui{*this};

    // Read by GetWindow, GetBorder and the window context. Null gives an all-zero rectangle.
    HWND PageWindow = nullptr;
    // Set by WindowContext to the client rectangle it reported.
    RECT InPlaceRect = {};
    // Set by the owner. Until it is true, CanInPlaceActivate answers S_FALSE.
    bool Activated = false;
    // Set when CanInPlaceActivate has allowed activation.
    bool CanActivateAcknowledged = false;
    // The control's IOleObject. Browser() queries IWebBrowser2 from it.
    ComPtr<IOleObject> Ole;
    ComPtr<IOleInPlaceObject> InPlaceObject;
    ComPtr<IStorage> Storage;

private:
    // Private, so no caller can delete the object or hold it by value. Release is the only way it
    // is destroyed.
    ~WebPageSite() = default;  // through Release only

    // Starts at 1, the creator's reference, which the creator must give up with Release.
    LONG References_ = 1;
    // Filled by Browser() on first success. TranslateKey reads only this cache.
    ComPtr<IWebBrowser2> Browser_;
};
