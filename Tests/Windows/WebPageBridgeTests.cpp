// The login page's host and bridge under Wine, called exactly as the browser calls them: the
// external dispatch through GetIDsOfNames and Invoke with VARIANT arguments stored last first,
// its refusals (wrong method, interface, call kind; pages of another origin; strange arguments),
// the container's interfaces, the "WebPage" popup following its owner and
// going away with it, and a "login" that leads to the loading window, the version selection and
// the download against the tests' nginx. (Wine has no browser engine here: no page renders.)
#include "DeploySettings.h"
#include "Engine/Common/FileSystem.h"
#include "Engine/Common/Windows/xApplication.h"
#include "Launcher/Core/ClientArguments.h"
#include "Launcher/Core/GameProfile.h"
#include "Launcher/Core/LauncherPlatform.h"
#include "Launcher/LauncherShared/Module/ClientFolder/ClientFolder.h"
#include "Launcher/LauncherShared/Module/Package/ResourcePack.h"
#include "Launcher/LauncherShared/Module/Update/DownloadStatus.h"
#include "Launcher/LauncherShared/Module/Update/DownloadThread.h"
#include "Launcher/UI/Windows/LoadingWindow.h"
#include "Launcher/UI/Windows/MainFrameWindow.h"
#include "Launcher/UI/Windows/SkinGraphics.h"
#include "Launcher/UI/Windows/UiLauncherWindows.h"
#include "Launcher/UI/Windows/WebPageHost.h"
#include "Launcher/UI/Windows/WebPageSite.h"
#include "Support/LogCapture.h"
#include "Support/PackageFixture.h"

#include <gtest/gtest.h>
#include <mshtml.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace fixture;

namespace {

const char kPortal[] = "http://127.0.0.1:18080";


// A page call's arguments as COM stores them: the script's last argument first.
class ScriptCall
{
public:
    explicit ScriptCall(std::vector<std::wstring> scriptOrder)
    {
        for (auto it = scriptOrder.rbegin(); it != scriptOrder.rend(); ++it) {
            VARIANT value;
            VariantInit(&value);
            value.vt = VT_BSTR;
            value.bstrVal = SysAllocStringLen(it->data(), UINT(it->size()));
            Arguments_.push_back(value);
        }
    }
    void PushFirst(const VARIANT& value) { Arguments_.push_back(value); }  // the script's first argument
    ~ScriptCall()
    {
        for (VARIANT& value : Arguments_)
            VariantClear(&value);
    }
    DISPPARAMS* Params()
    {
        Params_.rgvarg = Arguments_.data();
        Params_.cArgs = UINT(Arguments_.size());
        Params_.rgdispidNamedArgs = nullptr;
        Params_.cNamedArgs = 0;
        return &Params_;
    }

private:
    std::vector<VARIANT> Arguments_;
    DISPPARAMS Params_ = {};
};

// How the browser calls: the name's dispatch id first, then the method.
HRESULT CallLikeTheBrowser(IDispatch& external, ScriptCall& call, const wchar_t* name = L"Invoke_Client")
{
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = 0;
    const HRESULT found = external.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found))
        return found;
    VARIANT result;
    VariantInit(&result);
    return external.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, call.Params(), &result, nullptr,
                           nullptr);
}

std::vector<std::string> Texts(const xStringList& list)
{
    std::vector<std::string> texts;
    for (const xString& item : list)
        texts.push_back(N(item));
    return texts;
}

class RecordingWindow : public SkinWindow
{
public:
    void OnWebInvoke(const xStringList& list) override { Calls.push_back(Texts(list)); }
    std::vector<std::vector<std::string>> Calls;
};

class ExternalCalls : public testing::Test
{
protected:
    void SetUp() override
    {
        External_.SetOwner(&Owner_);
        External_.SetPortal(xNarrowString(kPortal));
        External_.SetCallerAddressReader([this](IServiceProvider* caller) {
            Callers_.push_back(caller);
            return X(Page_);
        });
    }
    RecordingWindow Owner_;
    ExternalDispatch External_;
    std::string Page_ = std::string(kPortal) + "/qe/webclient/";
    std::vector<IServiceProvider*> Callers_;  // the callers the reader was asked about
};

// A caller as the browser names it: a service provider that offers no window (so no document).
class NoWindowCaller : public IServiceProvider
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, __uuidof(IServiceProvider))) {
            *object = static_cast<IServiceProvider*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID service, REFIID, void** object) override
    {
        Asked.push_back(service);
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::vector<GUID> Asked;
};

TEST_F(ExternalCalls, OnlyInvokeClientIsFoundAndOnlyAsAMethod)
{
    struct Case
    {
        const wchar_t* Name;
        HRESULT Result;
    };
    const Case cases[] = {{L"Invoke_Client", S_OK},     {L"invoke_client", E_NOTIMPL}, {L"Invoke_Client2", E_NOTIMPL},
                          {L"Invoke_Clien", E_NOTIMPL}, {L"", E_NOTIMPL}};
    for (const Case& c : cases) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(c.Name), const_cast<LPOLESTR>(L"ignored")};
        DISPID id = -1;
        EXPECT_EQ(External_.GetIDsOfNames(IID_NULL, names, 2, 0, &id), c.Result);
        if (c.Result == S_OK) {
            EXPECT_EQ(id, 1);
        }
    }
    ScriptCall call({L"sid=5", L"login"});
    EXPECT_EQ(External_.Invoke(1, IID_IDispatch, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, nullptr),
              E_INVALIDARG);
    EXPECT_EQ(External_.Invoke(2, IID_NULL, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, nullptr), E_NOTIMPL);
    // A browser event (DISPID_NAVIGATECOMPLETE2) and a property read.
    EXPECT_EQ(External_.Invoke(252, IID_NULL, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(External_.Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYGET, call.Params(), nullptr, nullptr, nullptr),
              E_NOTIMPL);
    EXPECT_TRUE(Owner_.Calls.empty());
    UINT count = 7;
    EXPECT_EQ(External_.GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(External_.GetTypeInfo(0, 0, &info), E_FAIL);
}

TEST_F(ExternalCalls, ArgumentsArriveCommandFirstAndAreLogged)
{
    LogCapture log;
    ScriptCall call({L"sid=5&uid=u1&cversion=1.2", L"login"});
    ASSERT_EQ(CallLikeTheBrowser(External_, call), S_OK);
    ASSERT_EQ(Owner_.Calls.size(), 1u);
    EXPECT_EQ(Owner_.Calls[0], (std::vector<std::string>{"login", "sid=5&uid=u1&cversion=1.2"}));
    EXPECT_TRUE(log.Logged("Log:      arg: login"));
    EXPECT_TRUE(log.Logged("Log:      arg: sid=5&uid=u1&cversion=1.2"));

    // A number becomes its text; what cannot become text is left out; no argument calls nothing.
    ScriptCall mixed({L"玩家"});
    VARIANT number, object;
    VariantInit(&number);
    number.vt = VT_I4;
    number.lVal = 42;
    VariantInit(&object);
    object.vt = VT_UNKNOWN;
    object.punkVal = nullptr;
    mixed.PushFirst(number);
    mixed.PushFirst(object);
    ASSERT_EQ(CallLikeTheBrowser(External_, mixed), S_OK);
    ASSERT_EQ(Owner_.Calls.size(), 2u);
    EXPECT_EQ(Owner_.Calls[1], (std::vector<std::string>{"玩家", "42"}));
    ScriptCall none({});
    EXPECT_EQ(CallLikeTheBrowser(External_, none), S_OK);
    EXPECT_EQ(External_.Invoke(1, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Owner_.Calls.size(), 2u);
}

TEST_F(ExternalCalls, PagesOfAnotherOriginAndStrangeArgumentsAreRefused)
{
    struct Case
    {
        std::string Page;
        std::vector<std::wstring> Arguments;
        HRESULT Result;
        const char* Logged;
    };
    const std::string portalPage = std::string(kPortal) + "/qe/webclient/";
    const Case cases[] = {
        {"http://evil.example/qe/webclient/", {L"sid=5", L"login"}, E_ACCESSDENIED,
         "Error:    Web call refused: the calling document http://evil.example/qe/webclient/ is not on the portal "
         "http://127.0.0.1:18080"},
        {"", {L"sid=5", L"login"}, E_ACCESSDENIED, "Error:    Web call refused: the calling document cannot be identified"},
        {"http://127.0.0.1:18080@evil.example/", {L"sid=5", L"login"}, E_ACCESSDENIED, nullptr},
        {portalPage, {L"sid=5\r\nLog:      forged", L"login"}, E_INVALIDARG,
         "Error:    Web call refused: argument 1 (23 units) is control characters or broken UTF-16"},
        {portalPage, {std::wstring(3000, L'x'), L"login"}, E_INVALIDARG,
         "Error:    Web call refused: argument 1 (3000 units) is too long"},
        {portalPage, std::vector<std::wstring>(17, L"login"), E_INVALIDARG,
         "Error:    Web call refused: 17 arguments (at most 16)"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Page_ = c.Page;
        ScriptCall call(c.Arguments);
        EXPECT_EQ(CallLikeTheBrowser(External_, call), c.Result) << c.Page;
        if (c.Logged != nullptr) {
            EXPECT_TRUE(log.Logged(c.Logged)) << log.Text();
        }
        EXPECT_EQ(log.Text().find("arg: login"), std::string::npos) << "nothing of a refused call is taken";
    }
    EXPECT_TRUE(Owner_.Calls.empty());
}

TEST_F(ExternalCalls, TheCallerTheBrowserNamesIsTheOneJudged)
{
    // InvokeEx names the calling document's services; a plain Invoke names none.
    NoWindowCaller caller;
    ScriptCall call({L"sid=5", L"login"});
    BSTR name = SysAllocString(L"Invoke_Client");
    DISPID id = 0;
    ASSERT_EQ(External_.GetDispID(name, fdexNameCaseSensitive, &id), S_OK);
    SysFreeString(name);
    EXPECT_EQ(External_.InvokeEx(id, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, &caller), S_OK);
    EXPECT_EQ(External_.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(Callers_, (std::vector<IServiceProvider*>{&caller, nullptr}));
    EXPECT_EQ(Owner_.Calls.size(), 2u);

    // The launcher's own reader: a caller without a window, or none, is no portal document.
    LogCapture log;
    External_.SetCallerAddressReader(&CallerDocumentAddress);
    EXPECT_EQ(External_.InvokeEx(id, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, &caller), E_ACCESSDENIED);
    EXPECT_EQ(External_.InvokeEx(id, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, nullptr), E_ACCESSDENIED);
    EXPECT_EQ(External_.Invoke(id, IID_NULL, 0, DISPATCH_METHOD, call.Params(), nullptr, nullptr, nullptr),
              E_ACCESSDENIED);
    ASSERT_EQ(caller.Asked.size(), 1u);
    EXPECT_TRUE(IsEqualGUID(caller.Asked[0], __uuidof(IHTMLWindow2))) << "the caller's window is asked for";
    EXPECT_EQ(Owner_.Calls.size(), 2u);
    EXPECT_TRUE(log.Logged("Error:    Web call refused: the calling document cannot be identified"));
}

TEST(WebPageSiteCom, AnswersForEachContainerInterfaceAndDescribesTheHost)
{
    WebPageSite* site = new WebPageSite();
    struct Case
    {
        const IID* Iid;
        void* Expected;
    };
    const Case cases[] = {
        {&IID_IUnknown, static_cast<IDispatch*>(&site->External)},
        {&IID_IDispatch, static_cast<IDispatch*>(&site->External)},
        {&DIID_DWebBrowserEvents2, static_cast<IDispatch*>(&site->External)},
        {&__uuidof(IDispatchEx), static_cast<IDispatchEx*>(&site->External)},
        {&IID_IOleClientSite, static_cast<IOleClientSite*>(&site->Client)},
        {&IID_IOleInPlaceSite, static_cast<IOleInPlaceSite*>(&site->InPlace)},
        {&IID_IOleInPlaceFrame, static_cast<IOleInPlaceFrame*>(&site->Frame)},
        {&IID_IOleInPlaceUIWindow, static_cast<IOleInPlaceFrame*>(&site->Frame)},
        {&IID_IDocHostUIHandler, static_cast<IDocHostUIHandler*>(&site->Ui)},
        {&IID_IStream, nullptr},
    };
    for (const Case& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        EXPECT_EQ(site->Client.QueryInterface(*c.Iid, &object), c.Expected != nullptr ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(object, c.Expected);
        if (object != nullptr)
            static_cast<IUnknown*>(object)->Release();
    }
    DOCHOSTUIINFO info = {};
    EXPECT_EQ(site->Ui.GetHostInfo(&info), S_OK);
    EXPECT_EQ(info.dwFlags, 0x20014004u);  // no 3D border, forms, in-place navigation, ActiveX
    EXPECT_EQ(site->Ui.ShowContextMenu(0, nullptr, nullptr, nullptr), S_OK) << "no context menu";
    IDispatch* external = nullptr;
    EXPECT_EQ(site->Ui.GetExternal(&external), S_OK);
    EXPECT_EQ(external, static_cast<IDispatch*>(&site->External));
    external->Release();
    EXPECT_EQ(site->InPlace.CanInPlaceActivate(), S_FALSE);
    IOleInPlaceFrame* frame = nullptr;
    IOleInPlaceUIWindow* document = reinterpret_cast<IOleInPlaceUIWindow*>(1);
    RECT position = {}, clip = {};
    OLEINPLACEFRAMEINFO frameInfo = {};
    EXPECT_EQ(site->InPlace.GetWindowContext(&frame, &document, &position, &clip, &frameInfo), S_OK);
    EXPECT_FALSE(frameInfo.fMDIApp);
    EXPECT_EQ(frame, static_cast<IOleInPlaceFrame*>(&site->Frame));
    EXPECT_EQ(document, nullptr);
    frame->Release();
    site->Release();  // the last reference: the site goes
}

// The skinned windows of the tests: the skin's pack is linked into this program as resource 101.
class WebPageWindows : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        OleInitialize(nullptr);
        ASSERT_TRUE(StartSkinGraphics());
        LoadResourcePack();
        ASSERT_GT(PackedFileCount(), 0u);
        if (GApplication == nullptr)
            GApplication = new xApplication(GetModuleHandleW(nullptr));
        SetWebPageFactory(&MakeWebPageHost);
    }
    static void Pump()
    {
        for (int i = 0; i < 20; ++i) {
            PumpWaitingMessages();
            Sleep(5);
        }
    }
    static RECT Rect(HWND window)
    {
        RECT rect = {};
        GetWindowRect(window, &rect);
        return rect;
    }
};

class PageOwner : public SkinWindow
{
public:
    WebPageHost* Page() { return WebPages.IsEmpty() ? nullptr : static_cast<WebPageHost*>(WebPages[0].Page.get()); }
};

TEST_F(WebPageWindows, ThePagePopupFollowsItsOwnerAndGoesWithIt)
{
    LogCapture log;
    auto* owner = new PageOwner();
    ASSERT_TRUE(owner->Create(xString(u"MainFrame")));
    owner->MakePages();
    WebPageHost* page = owner->Page();
    ASSERT_NE(page, nullptr);
    HWND popup = page->PageWindow();
    ASSERT_NE(popup, nullptr);
    wchar_t text[64] = {};
    GetClassNameW(popup, text, 64);
    EXPECT_STREQ(text, L"OrrWindow");
    GetWindowTextW(popup, text, 64);
    EXPECT_STREQ(text, L"WebPage");
    EXPECT_EQ(GetWindow(popup, GW_OWNER), owner->GetHandle());
    EXPECT_EQ(GetWindowLongPtrW(popup, GWL_STYLE) & WS_POPUP, WS_POPUP);
    // The test prefix has the browser control (with no engine to render pages): it is made,
    // activated in place inside the popup, and no line says the page stays blank.
    EXPECT_TRUE(page->HasControl()) << log.Text();
    EXPECT_NE(GetWindow(popup, GW_CHILD), nullptr) << "the control's window inside the popup";
    EXPECT_EQ(log.Text().find("the web page stays blank"), std::string::npos) << log.Text();

    owner->Show();
    owner->CenterOnMonitor();
    Pump();
    RECT frame = Rect(owner->GetHandle()), shown = Rect(popup);
    EXPECT_EQ(shown.left, frame.left + 474);
    EXPECT_EQ(shown.top, frame.top + 305);
    EXPECT_EQ(shown.right - shown.left, 700);
    EXPECT_EQ(shown.bottom - shown.top, 380);
    EXPECT_TRUE(IsWindowVisible(popup));

    MoveWindow(owner->GetHandle(), frame.left + 37, frame.top + 21, frame.right - frame.left, frame.bottom - frame.top,
               TRUE);
    Pump();
    shown = Rect(popup);
    EXPECT_EQ(shown.left, frame.left + 37 + 474);
    EXPECT_EQ(shown.top, frame.top + 21 + 305);

    owner->Hide();
    EXPECT_FALSE(IsWindowVisible(popup));
    delete owner;
    Pump();
    EXPECT_FALSE(IsWindow(popup));
}

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

TEST_F(WebPageWindows, ALoginFromThePortalPageLeadsToTheDownload)
{
    // A client of one file for server 501 at the resource server (the served root).
    const std::string version = "5.3.bridge";
    const xString served = ToDirectoryPath(X(Env("KORVANE_TEST_HTTP_ROOT") + "/"));
    const std::vector<SourceFile> files = {{"Data/橋.dat", SampleBytes(50000, 3), true, false}};
    const BuiltPackage built = BuildPackage(files);
    ASSERT_TRUE(WriteText(served + X("Startup" + version + ".pkg"), built.Package));
    ASSERT_TRUE(WriteBytes(served + X("Startup" + version + ".crc"), built.Manifest));
    ASSERT_TRUE(WriteText(served + X("ClientVersionSID.txt"), "default=0.0.1,501=" + version + "\n"));

    LogCapture log;
    // The launcher's own windows, driven frame by frame as the frame loop drives them.
    auto* windows = new UiLauncherWindows();
    windows->CreateMainWindows();
    windows->BuildAfterFirstPaint();
    windows->RunFrame(0.01f);
    MainFrameWindow* frame = windows->MainFrame();
    LoadingWindow* loading = windows->Loading();
    ASSERT_TRUE(frame->HasWindow());
    ASSERT_TRUE(loading->HasWindow());
    auto* page = static_cast<WebPageHost*>(frame->Page(0));
    ASSERT_NE(page, nullptr);
    // Wine renders no page: the address the browser would report is the portal's login page.
    page->External().SetCallerAddressReader(
        [](IServiceProvider*) { return Utf8ToUtf16(xNarrowString(Deploy::kPortalServer)) + u"/qe/webclient/"; });

    ScriptCall call({L"{\"sid\":\"501\",\"uid\":\"7\",\"promotecode\":\"橋\"}", L"login"});
    ASSERT_EQ(CallLikeTheBrowser(page->External(), call), S_OK);
    EXPECT_TRUE(log.Logged("Log:      invoke_client: login, {\"sid\":\"501\",\"uid\":\"7\",\"promotecode\":\"橋\"}"));
    EXPECT_EQ(std::string(Profile().SidString.CStr()), "501");
    EXPECT_EQ(std::string(L_UidString.CStr()), "7");
    EXPECT_EQ(N(Profile().GetGameArgs()), "sid:501,uid:7,promotecode:橋");
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(loading->IsShown());

    for (int i = 0; i < 600 && !DownloadStatus.IsDone(); ++i) {
        PumpWaitingMessages();
        windows->RunFrame(0.05f);
        Sleep(50);
    }
    EXPECT_TRUE(DownloadStatus.IsDone()) << log.Text();
    EXPECT_TRUE(log.Logged("Log:      check ClientVersionSID.txt return default=0.0.1,501=" + version)) << log.Text();
    EXPECT_TRUE(log.Logged("Log:      CurrentVersion: " + version));
    EXPECT_TRUE(log.Logged("Log:      Download Version: " + version));
    EXPECT_EQ(ReadText(GetPublishFolder() + X("Data/橋.dat")), files[0].Content);

    StopDownloadThread();
    frame->Hide();
    loading->Hide();
    for (const std::string& name : {std::string("ClientVersionSID.txt"), "Startup" + version + ".pkg", "Startup" + version + ".crc"})
        DeleteFileChecked(served + X(name), false, false);
}

}  // namespace
