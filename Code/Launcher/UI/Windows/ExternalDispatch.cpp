/*
 * Resolves the calling document's address through the caller's window, trying the window's
 * document first and its browser second. ExternalDispatch maps name lookups (GetIDsOfNames,
 * GetDispID) to one dispatch id and sends both Invoke and InvokeEx into Call. Call accepts only
 * that id as a method and runs InvokeClient through GuardedCall. InvokeClient judges the caller's
 * address against Portal_, bounds and checks every argument, and only then logs the arguments and
 * hands them to Owner_. Identity and reference counts go to the outer object when one was given.
 */
#include "Launcher/UI/Windows/ExternalDispatch.h"
#include "Engine/Common/GuardedCall.h"

#include "Engine/Common/Windows/UiOwners.h"
#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xLog.h"
#include "Launcher/UI/WebBridgeRules.h"
#include "Launcher/UI/Windows/SkinWindow.h"

#include <exdisp.h>
#include <mshtml.h>
#include <oleauto.h>

namespace {

// The only dispatch id handed out or accepted.
const DISPID kInvokeClientId = 1;
// The longest stretch of a refused caller address that goes into the log.
const uint32_t kLoggedAddressUnits = 256;

// The caller's window from its service provider.
ComPtr<IHTMLWindow2> CallerWindow(IServiceProvider* caller)
{
    ComPtr<IHTMLWindow2> window;
    if (caller == nullptr ||
        FAILED(caller->QueryService(__uuidof(IHTMLWindow2), __uuidof(IHTMLWindow2), window.ReceiveVoid())))
        window.Reset();
    return window;
}

}  // namespace

xString CallerDocumentAddress(IServiceProvider* caller)
{
    ComPtr<IHTMLWindow2> window = CallerWindow(caller);
    if (!window)
        return xString();
    ComPtr<IHTMLDocument2> document;
    BstrString address;
    // The document's own URL is tried first; the browser route below runs only when it cannot be
    // read.
    if (SUCCEEDED(window->get_document(document.Receive())) && document &&
        SUCCEEDED(document->get_URL(address.Receive())))
        return address.Text();
    // A window whose document the host may not read directly: its own browser names its address.
    ComPtr<IServiceProvider> services;
    ComPtr<IWebBrowser2> browser;
    if (SUCCEEDED(window->QueryInterface(__uuidof(IServiceProvider), services.ReceiveVoid())) && services &&
        SUCCEEDED(services->QueryService(__uuidof(IWebBrowserApp), __uuidof(IWebBrowser2), browser.ReceiveVoid())) &&
        browser && SUCCEEDED(browser->get_LocationURL(address.Receive())))
        return address.Text();
    // An empty address, as for an unknown caller.
    return xString();
}

ExternalDispatch::ExternalDispatch(IUnknown* outer) : Outer_(outer) {}

HRESULT ExternalDispatch::QueryInterface(REFIID riid, void** object)
{
    // With an outer object every query goes there, so the host and this interface share one
    // identity.
    if (Outer_ != nullptr)
        return Outer_->QueryInterface(riid, object);
    if (object == nullptr)
        return E_POINTER;
    // IUnknown, IDispatch and IDispatchEx all get the same pointer.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, __uuidof(IDispatchEx))) {
        *object = static_cast<IDispatchEx*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ExternalDispatch::AddRef()
{
    // Without an outer object the count is kept here, and Release never deletes the object.
    return Outer_ != nullptr ? Outer_->AddRef() : ULONG(InterlockedIncrement(&References_));
}

ULONG ExternalDispatch::Release()
{
    return Outer_ != nullptr ? Outer_->Release() : ULONG(InterlockedDecrement(&References_));
}

HRESULT ExternalDispatch::GetTypeInfoCount(UINT* count)
{
    // No type information is offered, which is why GetTypeInfo fails.
    if (count != nullptr)
        *count = 0;
    return S_OK;
}

HRESULT ExternalDispatch::GetTypeInfo(UINT, LCID, ITypeInfo**)
{
    return E_FAIL;
}

HRESULT ExternalDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    // Only the first name is looked at; the comparison is exact, letter case included.
    if (names == nullptr || ids == nullptr || count == 0 || names[0] == nullptr)
        return E_NOTIMPL;
    if (wcscmp(names[0], L"Invoke_Client") != 0)
        return E_NOTIMPL;
    ids[0] = kInvokeClientId;
    return S_OK;
}

HRESULT ExternalDispatch::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT*,
                                 EXCEPINFO*, UINT*)
{
    // Any riid other than IID_NULL is rejected before dispatch.
    if (!IsEqualIID(riid, IID_NULL))
        return E_INVALIDARG;
    // With the default reader a null caller yields an empty address.
    return Call(id, flags, params, nullptr);  // a plain Invoke names no caller
}

HRESULT ExternalDispatch::GetDispID(BSTR name, DWORD, DISPID* id)
{
    LPOLESTR names[] = {name};
    // The GetDispID flags, such as a case-insensitive lookup, are ignored.
    return GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

HRESULT ExternalDispatch::InvokeEx(DISPID id, LCID, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   IServiceProvider* caller)
{
    return Call(id, flags, params, caller);
}

HRESULT ExternalDispatch::DeleteMemberByName(BSTR, DWORD) { return E_NOTIMPL; }
HRESULT ExternalDispatch::DeleteMemberByDispID(DISPID) { return E_NOTIMPL; }
HRESULT ExternalDispatch::GetMemberProperties(DISPID, DWORD, DWORD*) { return E_NOTIMPL; }
HRESULT ExternalDispatch::GetMemberName(DISPID, BSTR*) { return E_NOTIMPL; }
// S_FALSE tells the enumerator there are no members to list.
HRESULT ExternalDispatch::GetNextDispID(DWORD, DISPID, DISPID*) { return S_FALSE; }
HRESULT ExternalDispatch::GetNameSpaceParent(IUnknown**) { return E_NOTIMPL; }

HRESULT ExternalDispatch::Call(DISPID id, WORD flags, DISPPARAMS* params, IServiceProvider* caller)
{
    // A get or put of the same id is refused as well; only a method call passes.
    if (id != kInvokeClientId || (flags & DISPATCH_METHOD) == 0)
        return E_NOTIMPL;  // browser events arrive here too and are refused alike
    // E_FAIL is the fallback result handed to GuardedCall.
    return GuardedCall(
        "A web call", unsigned(id), [&] { return InvokeClient(params, caller); }, [] { return E_FAIL; });
}

HRESULT ExternalDispatch::InvokeClient(DISPPARAMS* params, IServiceProvider* caller)
{
    // Only the portal's own documents may log in: the browser navigates in place and pages hold
    // frames of other sites, so any of them could otherwise start downloads and the game with
    // arguments of its choosing.
    const xString page = ReadCallerAddress_ ? ReadCallerAddress_(caller) : xString();
    switch (JudgeWebCaller(page, Portal_)) {
    case WebCallerVerdict::Portal:
        break;
    case WebCallerVerdict::Unknown:
        KLOG_ERROR("Web call refused: the calling document cannot be identified");
        return E_ACCESSDENIED;
    case WebCallerVerdict::OtherOrigin:
        KLOG_ERROR("Web call refused: the calling document %s is not on the portal %s",
                   LoggableText(page, kLoggedAddressUnits).CStr(), Portal_.CStr());
        return E_ACCESSDENIED;
    }
    // Null params counts as a call with no arguments.
    const UINT count = params != nullptr ? params->cArgs : 0;
    if (count > 0 && params->rgvarg == nullptr)
        return E_INVALIDARG;
    if (count > kWebCallMaxArguments) {
        KLOG_ERROR("Web call refused: %u arguments (at most %u)", unsigned(count), unsigned(kWebCallMaxArguments));
        return E_INVALIDARG;
    }
    // Every argument is looked at before any is taken, so a refused call leaves no trace.
    xStringList list;
    for (UINT i = 0; i < count; ++i) {
        VariantOwner text;
        // Numbers and other convertible types become text here.
        if (FAILED(VariantChangeType(&text.Value, &params->rgvarg[i], 0, VT_BSTR)))
            continue;  // not text: left out without a message
        const BSTR value = text.Value.bstrVal;
        // A null BSTR becomes an empty string, which CheckWebArgument then judges.
        const xString item = value != nullptr ? FromWide(value, SysStringLen(value)) : xString();
        const WebArgumentVerdict verdict = CheckWebArgument(item);
        if (verdict != WebArgumentVerdict::Accepted) {
            KLOG_ERROR("Web call refused: argument %u (%u units) is %s", unsigned(i), unsigned(item.Length()),
                       WebArgumentVerdictText(verdict));
            return E_INVALIDARG;
        }
        list.PushBack(item);
    }
    // Logged only after every argument passed.
    for (const xString& item : list)
        KLOG("arg: %s", Utf16ToUtf8(item).CStr());
    // With no text arguments, or no owner, nothing is forwarded, yet the call still returns S_OK.
    if (!list.IsEmpty() && Owner_ != nullptr)
        Owner_->OnWebInvoke(list);
    return S_OK;
}
