#include "Launcher/UI/Windows/ExternalDispatch.h"

#include "Engine/Common/Windows/Win32Owners.h"
#include "Engine/Common/xLog.h"
#include "Launcher/UI/WebBridgeRules.h"
#include "Launcher/UI/Windows/SkinWindow.h"

#include <oleauto.h>

namespace {

const DISPID kInvokeClientId = 1;
const uint32_t kLoggedAddressUnits = 256;

}  // namespace

ExternalDispatch::ExternalDispatch(IUnknown* outer) : Outer_(outer) {}

HRESULT ExternalDispatch::QueryInterface(REFIID riid, void** object)
{
    if (Outer_ != nullptr)
        return Outer_->QueryInterface(riid, object);
    if (object == nullptr)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ExternalDispatch::AddRef()
{
    return Outer_ != nullptr ? Outer_->AddRef() : ULONG(InterlockedIncrement(&References_));
}

ULONG ExternalDispatch::Release()
{
    return Outer_ != nullptr ? Outer_->Release() : ULONG(InterlockedDecrement(&References_));
}

HRESULT ExternalDispatch::GetTypeInfoCount(UINT* count)
{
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
    if (!IsEqualIID(riid, IID_NULL))
        return E_INVALIDARG;
    if (id != kInvokeClientId || (flags & DISPATCH_METHOD) == 0)
        return E_NOTIMPL;  // browser events arrive here too and are refused alike
    try {
        return InvokeClient(params);
    } catch (...) {
        KLOG_ERROR("Web call stopped by an unexpected failure");
        return E_FAIL;
    }
}

HRESULT ExternalDispatch::InvokeClient(DISPPARAMS* params)
{
    // Only the portal's own pages may log in: the browser navigates in place, so any page it
    // reaches could otherwise start downloads and the game with arguments of its choosing.
    const xString page = ReadPageAddress_ ? ReadPageAddress_() : xString();
    if (!IsPortalPage(page, Portal_)) {
        KLOG_ERROR("Web call refused: the page %s is not on the portal %s",
                   LoggableText(page, kLoggedAddressUnits).CStr(), Portal_.CStr());
        return E_ACCESSDENIED;
    }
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
        if (FAILED(VariantChangeType(&text.Value, &params->rgvarg[i], 0, VT_BSTR)))
            continue;  // not text: left out without a message
        const BSTR value = text.Value.bstrVal;
        const xString item = value != nullptr ? FromWide(value, SysStringLen(value)) : xString();
        const WebArgumentVerdict verdict = CheckWebArgument(item);
        if (verdict != WebArgumentVerdict::Accepted) {
            KLOG_ERROR("Web call refused: argument %u (%u units) is %s", unsigned(i), unsigned(item.Length()),
                       WebArgumentVerdictText(verdict));
            return E_INVALIDARG;
        }
        list.PushBack(item);
    }
    for (const xString& item : list)
        KLOG("arg: %s", Utf16ToUtf8(item).CStr());
    if (!list.IsEmpty() && Owner_ != nullptr)
        Owner_->OnWebInvoke(list);
    return S_OK;
}
