#pragma once
// window.external of the login page: one scriptable method, "Invoke_Client" (dispatch id 1),
// whose arguments (stored last first by COM, so item 0 is the script's last argument, the
// command) go to the owner window's OnWebInvoke. Calls are taken only from documents of the
// portal and only with argument texts that a login can be; anything else is refused with a log
// line. The document judged is the caller's own (the browser names it in IDispatchEx::InvokeEx),
// not the top-level page: a frame of another site inside a portal page is refused.
#include "Engine/Common/xString.h"

#include <windows.h>
#include <dispex.h>
#include <oaidl.h>

#include <functional>

class SkinWindow;

// The address of the document that made a call, from the caller's service provider (its window's
// document); empty when the caller is unknown or names no document.
xString CallerDocumentAddress(IServiceProvider* caller);

class ExternalDispatch : public IDispatchEx
{
public:
    // `outer` answers QueryInterface, AddRef and Release for this interface (the page host);
    // without one the dispatch counts references itself and is never freed by them (its owner
    // keeps it).
    explicit ExternalDispatch(IUnknown* outer = nullptr);
    virtual ~ExternalDispatch() = default;

    void SetOwner(SkinWindow* owner) { Owner_ = owner; }
    // The portal's address (the deployment setting), and how to learn the address of the calling
    // document from the caller the browser names (null for a plain Invoke, which names none).
    // CallerDocumentAddress unless set otherwise (the local deployment's test calls claim a page).
    using CallerAddressReader = std::function<xString(IServiceProvider* caller)>;
    void SetPortal(const xNarrowString& portal) { Portal_ = portal; }
    void SetCallerAddressReader(CallerAddressReader reader) { ReadCallerAddress_ = std::move(reader); }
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
    // IDispatchEx: the browser's way of calling, which names the caller.
    HRESULT STDMETHODCALLTYPE GetDispID(BSTR name, DWORD flags, DISPID* id) override;
    HRESULT STDMETHODCALLTYPE InvokeEx(DISPID id, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                       EXCEPINFO* exception, IServiceProvider* caller) override;
    HRESULT STDMETHODCALLTYPE DeleteMemberByName(BSTR name, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE DeleteMemberByDispID(DISPID id) override;
    HRESULT STDMETHODCALLTYPE GetMemberProperties(DISPID id, DWORD fetch, DWORD* properties) override;
    HRESULT STDMETHODCALLTYPE GetMemberName(DISPID id, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE GetNextDispID(DWORD flags, DISPID id, DISPID* next) override;
    HRESULT STDMETHODCALLTYPE GetNameSpaceParent(IUnknown** parent) override;

private:
    HRESULT Call(DISPID id, WORD flags, DISPPARAMS* params, IServiceProvider* caller);
    HRESULT InvokeClient(DISPPARAMS* params, IServiceProvider* caller);

    IUnknown* Outer_;
    LONG References_ = 1;
    SkinWindow* Owner_ = nullptr;
    HWND PageWindow_ = nullptr;
    xNarrowString Portal_;
    CallerAddressReader ReadCallerAddress_ = &CallerDocumentAddress;
};
