#pragma once
// window.external of the login page: one scriptable method, "Invoke_Client" (dispatch id 1),
// whose arguments (stored last first by COM, so item 0 is the script's last argument, the
// command) go to the owner window's OnWebInvoke. Calls are taken only from pages of the portal
// and only with argument texts that a login can be; anything else is refused with a log line.
#include "Engine/Common/xString.h"

#include <windows.h>
#include <oaidl.h>

#include <functional>

class SkinWindow;

class ExternalDispatch : public IDispatch
{
public:
    // `outer` answers QueryInterface, AddRef and Release for this interface (the page host);
    // without one the dispatch counts references itself and is never freed by them (its owner
    // keeps it).
    explicit ExternalDispatch(IUnknown* outer = nullptr);
    virtual ~ExternalDispatch() = default;

    void SetOwner(SkinWindow* owner) { Owner_ = owner; }
    // The portal's address (the deployment setting) and how to learn the calling page's address.
    void SetPortal(const xNarrowString& portal) { Portal_ = portal; }
    void SetPageAddressReader(std::function<xString()> reader) { ReadPageAddress_ = std::move(reader); }
    void SetPageWindow(HWND window) { PageWindow_ = window; }
    HWND GetPageWindow() const { return PageWindow_; }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception, UINT* argumentError) override;

private:
    HRESULT InvokeClient(DISPPARAMS* params);

    IUnknown* Outer_;
    LONG References_ = 1;
    SkinWindow* Owner_ = nullptr;
    HWND PageWindow_ = nullptr;
    xNarrowString Portal_;
    std::function<xString()> ReadPageAddress_;
};
