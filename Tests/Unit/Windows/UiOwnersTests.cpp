// The owners of window handles, BSTRs, dispatch arguments and connection point advice give back
// what they hold exactly once, on every path; the scope-exit helper runs once unless dismissed.
#include "Engine/Common/ScopeExit.h"
#include "Engine/Common/Windows/UiOwners.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

HWND MakeWindow()
{
    // A plain 10 × 10 popup of the system STATIC class, with no parent, enough to test ownership.
    return CreateWindowExW(0, L"STATIC", L"owned", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// A connection point that counts what is done to it.
class CountingPoint : public IConnectionPoint
{
public:
    // The result Advise will report, chosen per test to act out success or refusal.
    explicit CountingPoint(HRESULT adviseResult) : AdviseResult(adviseResult) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // AddRef and Release only count; the object lives on the stack and is never deleted, so tests
    // can read References after the owner is gone.
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++References); }
    ULONG STDMETHODCALLTYPE Release() override { return ULONG(--References); }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
    // The cookie 42 is written even when AdviseResult is a failure, so an Unadvise of 42 would
    // show that a failed advice had been undone.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown*, DWORD* cookie) override
    {
        *cookie = 42;
        return AdviseResult;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override
    {
        Unadvised.push_back(cookie);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    HRESULT AdviseResult;
    long References = 1;  // the reference FindConnectionPoint hands out
    std::vector<DWORD> Unadvised;
};

}  // namespace

TEST(UiOwners, AWindowHandleDestroysItsWindowOnceAndFollowsAMove)
{
    HWND first = MakeWindow(), second = MakeWindow();
    {
        WindowHandle owner(first);
        WindowHandle moved(std::move(owner));
        // After the move the source holds nothing, and the window itself is untouched.
        EXPECT_EQ(owner.Get(), nullptr);
        EXPECT_TRUE(IsWindow(first));
        // Reset destroys the window it replaces.
        moved.Reset(second);
        EXPECT_FALSE(IsWindow(first)) << "replaced: destroyed";
        // A window destroyed by someone else (its owner went first) is not destroyed again.
        DestroyWindow(second);
    }
    HWND kept = MakeWindow();
    {
        WindowHandle owner(kept);
        // Release hands the handle back, and the owner no longer destroys the window on leaving
        // scope.
        EXPECT_EQ(owner.Release(), kept);
    }
    EXPECT_TRUE(IsWindow(kept));
    DestroyWindow(kept);
}

TEST(UiOwners, TextsKeepEveryUnitIncludingZeros)
{
    // The middle unit is zero, so the length must come from the xString's 3 units, not from a
    // terminator.
    const char16_t units[] = {u'登', 0, u'入'};
    const xString text(units, 3);
    BstrString bstr(text);
    EXPECT_EQ(SysStringLen(bstr.Get()), 3u);
    VariantArray arguments;
    arguments.PushString(text);
    arguments.PushString(xString(u"login"));
    ASSERT_EQ(arguments.Size(), 2u);
    EXPECT_EQ(arguments.Data()[0].vt, VT_BSTR);
    EXPECT_EQ(SysStringLen(arguments.Data()[0].bstrVal), 3u);
    // A plain string becomes a zero-terminated BSTR that std::wstring can read; wchar_t is 16 bits
    // on Windows.
    EXPECT_EQ(std::wstring(arguments.Data()[1].bstrVal), L"login");
}

TEST(UiOwners, ConnectionAdviceIsUndoneOnceAndAFailedOneHoldsNothing)
{
    CountingPoint point(S_OK);
    {
        ConnectionAdvice advice;
        ASSERT_TRUE(advice.Advise(&point, nullptr));
        EXPECT_TRUE(advice.IsAdvised());
    }
    // Leaving scope unadvises once, with the cookie Advise gave, and releases the reference the
    // point started with.
    EXPECT_EQ(point.Unadvised, std::vector<DWORD>{42});
    EXPECT_EQ(point.References, 0);

    CountingPoint refusing(E_FAIL);
    {
        ConnectionAdvice advice;
        // A refused Advise leaves the owner empty, and its destructor must not unadvise.
        EXPECT_FALSE(advice.Advise(&refusing, nullptr));
        EXPECT_FALSE(advice.IsAdvised());
    }
    EXPECT_TRUE(refusing.Unadvised.empty());
    EXPECT_EQ(refusing.References, 0) << "the point's reference is given back";
}

TEST(ScopeExit, RunsOnceOnLeavingUnlessDismissed)
{
    int runs = 0;
    {
        ScopeExit count([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
    {
        ScopeExit count([&] { ++runs; });
        // Dismiss cancels the call, so the counter stays at 1.
        count.Dismiss();
    }
    EXPECT_EQ(runs, 1);
}
