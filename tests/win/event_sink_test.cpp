// BrowserEventSink: its COM identity, its connection to a control, and the four
// events it handles, called through Invoke with DISPPARAMS built as the control
// builds them (arguments in reverse order).
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/text.h"
#include "browser/event_sink_win.h"
#include "com_test_util.h"
#include "main_window_fixture.h"

namespace {
// A control with the events connection point: records the advise and the
// unadvise, and is its own top-level IDispatch.
class FakeControl : public IConnectionPointContainer, public IConnectionPoint, public IDispatch {
   public:
    virtual ~FakeControl() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
        } else if (hasContainer && IsEqualIID(iid, IID_IConnectionPointContainer)) {
            *object = static_cast<IConnectionPointContainer*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    IUnknown* Unknown() { return static_cast<IDispatch*>(this); }

    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        *point = nullptr;
        if (!IsEqualIID(iid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
        *point = this;
        AddRef();
        return S_OK;
    }
    TARVEN_NOT_IMPL(EnumConnectionPoints, (IEnumConnectionPoints**))

    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
        ++advises;
        if (FAILED(adviseResult)) return adviseResult;
        sink->AddRef();
        advised = sink;
        *cookie = kCookie;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override {
        unadvisedCookies += std::to_string(cookie) + " ";
        if (cookie == kCookie && advised != nullptr) {
            advised->Release();
            advised = nullptr;
        }
        return S_OK;
    }
    TARVEN_NOT_IMPL(GetConnectionInterface, (IID*))
    TARVEN_NOT_IMPL(GetConnectionPointContainer, (IConnectionPointContainer**))
    TARVEN_NOT_IMPL(EnumConnections, (IEnumConnections**))

    TARVEN_NOT_IMPL(GetTypeInfoCount, (UINT*))
    TARVEN_NOT_IMPL(GetTypeInfo, (UINT, LCID, ITypeInfo**))
    TARVEN_NOT_IMPL(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    TARVEN_NOT_IMPL(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))

    static constexpr DWORD kCookie = 0x1234;
    bool hasContainer = true;
    HRESULT adviseResult = S_OK;
    long references = 0;
    int advises = 0;
    IUnknown* advised = nullptr;
    std::string unadvisedCookies;
};

// Some other document's IDispatch: a frame inside the page.
class FakeFrame : public IDispatch {
   public:
    virtual ~FakeFrame() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    TARVEN_NOT_IMPL(GetTypeInfoCount, (UINT*))
    TARVEN_NOT_IMPL(GetTypeInfo, (UINT, LCID, ITypeInfo**))
    TARVEN_NOT_IMPL(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    TARVEN_NOT_IMPL(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))
};

HRESULT Fire(IDispatch* sink, DISPID id, VARIANT* args, UINT count) {
    DISPPARAMS params = {args, nullptr, count, 0};
    return sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                        nullptr, nullptr);
}

// BeforeNavigate2(pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel),
// as the control passes it: URL by reference to a VARIANT holding the BSTR.
HRESULT FireBeforeNavigate2(IDispatch* sink, IDispatch* pDisp, const std::string& address) {
    VARIANT url;
    url.vt = VT_BSTR;
    url.bstrVal = WideString(address);
    VARIANT empty;
    VariantInit(&empty);
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[7];
    for (VARIANT& a : args) VariantInit(&a);
    args[6].vt = VT_DISPATCH;
    args[6].pdispVal = pDisp;
    args[5].vt = VT_BYREF | VT_VARIANT;
    args[5].pvarVal = &url;
    for (int i = 1; i <= 4; ++i) {
        args[i].vt = VT_BYREF | VT_VARIANT;
        args[i].pvarVal = &empty;
    }
    args[0].vt = VT_BYREF | VT_BOOL;
    args[0].pboolVal = &cancel;
    const HRESULT result = Fire(sink, DISPID_BEFORENAVIGATE2, args, 7);
    EXPECT_EQ(cancel, VARIANT_FALSE);  // the navigation always proceeds
    SysFreeString(url.bstrVal);
    return result;
}

HRESULT FireTitleChange(IDispatch* sink, const std::string& title) {
    VARIANT text;
    text.vt = VT_BSTR;
    text.bstrVal = WideString(title);
    const HRESULT result = Fire(sink, DISPID_TITLECHANGE, &text, 1);
    SysFreeString(text.bstrVal);
    return result;
}

// NewWindow3(ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl). A null
// `address` passes a null BSTR.
VARIANT_BOOL FireNewWindow3(IDispatch* sink, const std::string* address) {
    IDispatch* newWindow = nullptr;
    VARIANT_BOOL cancel = VARIANT_FALSE;
    VARIANT args[5];
    for (VARIANT& a : args) VariantInit(&a);
    args[4].vt = VT_BYREF | VT_DISPATCH;
    args[4].ppdispVal = &newWindow;
    args[3].vt = VT_BYREF | VT_BOOL;
    args[3].pboolVal = &cancel;
    args[2].vt = VT_I4;
    args[2].lVal = 0x6;  // NWMF_USERINITED | NWMF_FIRST
    args[1].vt = VT_BSTR;
    args[1].bstrVal = WideString("http://opener.example/page.html");
    args[0].vt = VT_BSTR;
    args[0].bstrVal = address != nullptr ? WideString(*address) : nullptr;
    EXPECT_EQ(Fire(sink, DISPID_NEWWINDOW3, args, 5), S_OK);
    EXPECT_EQ(newWindow, nullptr);
    SysFreeString(args[1].bstrVal);
    SysFreeString(args[0].bstrVal);
    return cancel;
}

class EventSinkTest : public ::testing::Test {
   protected:
    void SetUp() override { g_state = ViewerState{}; }
    void TearDown() override { g_state = ViewerState{}; }
};
}  // namespace

TEST_F(EventSinkTest, AnswersOnlyItsDispatchInterfaces) {
    FakeControl control;
    auto* sink = new BrowserEventSink(control.Unknown());
    EXPECT_EQ(control.references, 1);  // the sink keeps the control
    const struct {
        const IID* iid;
        bool answered;
    } cases[] = {{&IID_IUnknown, true},
                 {&IID_IDispatch, true},
                 {&DIID_DWebBrowserEvents2, true},
                 {&IID_IWebBrowser2, false},
                 {&IID_IConnectionPoint, false},
                 {&IID_IClassFactory, false}};
    for (const auto& c : cases) {
        void* object = reinterpret_cast<void*>(1);
        const HRESULT result = sink->QueryInterface(*c.iid, &object);
        EXPECT_EQ(result, c.answered ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(object, c.answered ? static_cast<void*>(static_cast<IDispatch*>(sink)) : nullptr);
        if (c.answered) sink->Release();
    }
    EXPECT_EQ(sink->QueryInterface(IID_IUnknown, nullptr), E_POINTER);
    EXPECT_FALSE(sink->IsConnected());
    EXPECT_EQ(sink->Release(), 0u);
    EXPECT_EQ(control.references, 0);
}

TEST_F(EventSinkTest, ConnectsAndOnQuitUnadvisesWithItsCookieOnce) {
    struct Case {
        const char* name;
        bool hasContainer;
        HRESULT adviseResult;
        bool connects;
    };
    const Case cases[] = {{"advised", true, S_OK, true},
                          {"no connection points", false, S_OK, false},
                          {"advise refused", true, CONNECT_E_ADVISELIMIT, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeControl control;
        control.hasContainer = c.hasContainer;
        control.adviseResult = c.adviseResult;
        auto* sink = new BrowserEventSink(control.Unknown());
        EXPECT_EQ(sink->Connect(), c.connects);
        EXPECT_EQ(sink->IsConnected(), c.connects);
        EXPECT_EQ(control.advised != nullptr, c.connects);

        EXPECT_EQ(Fire(sink, DISPID_ONQUIT, nullptr, 0), S_OK);
        EXPECT_FALSE(sink->IsConnected());
        EXPECT_EQ(control.advised, nullptr);
        EXPECT_EQ(control.unadvisedCookies, c.connects ? "4660 " : "");
        // A second quit finds nothing to unadvise.
        EXPECT_EQ(Fire(sink, DISPID_ONQUIT, nullptr, 0), S_OK);
        EXPECT_EQ(control.unadvisedCookies, c.connects ? "4660 " : "");
        EXPECT_EQ(sink->Release(), 0u);
        EXPECT_EQ(control.references, 0);  // the connection point and the control given back
    }
}

TEST_F(EventSinkTest, BeforeNavigate2RecordsOnlyTheTopLevelAddress) {
    FakeControl control;
    FakeFrame frame;
    auto* sink = new BrowserEventSink(control.Unknown());
    IDispatch* top = &control;
    const std::string longAddress = "http://long.example/" + std::string(2000, 'u');
    struct Case {
        IDispatch* pDisp;
        std::string address;
        std::string currentUrl;
    };
    const Case cases[] = {
        {top, "http://127.0.0.1/first.html", "http://127.0.0.1/first.html"},
        {&frame, "http://ads.example/frame.html",
         "http://127.0.0.1/first.html"},  // a frame changes nothing
        {nullptr, "http://null.example/", "http://127.0.0.1/first.html"},
        {top, "about:blank", "about:blank"},
        {top, longAddress.substr(0, 511), longAddress.substr(0, 511)},
        {top, longAddress.substr(0, 512), longAddress.substr(0, 511)},
        {top, longAddress, longAddress.substr(0, 511)},
        {top, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.substr(0, 40));
        NeighbourGuard guard(g_state.currentUrl);
        EXPECT_EQ(FireBeforeNavigate2(sink, c.pDisp, c.address), S_OK);
        EXPECT_EQ(std::string(g_state.currentUrl), c.currentUrl);
        EXPECT_TRUE(guard.Intact());
    }
    sink->Release();
    EXPECT_EQ(control.references, 0);
}

TEST_F(EventSinkTest, TitleChangeRecordsEveryTitleCutToItsField) {
    FakeControl control;
    auto* sink = new BrowserEventSink(control.Unknown());
    const std::string cases[] = {"Stereo gallery",       "",
                                 std::string(255, 't'),  std::string(256, 't'),
                                 std::string(5000, 't'), "Second page"};
    for (const std::string& title : cases) {
        SCOPED_TRACE(title.size());
        NeighbourGuard guard(g_state.pageTitle);
        EXPECT_EQ(FireTitleChange(sink, title), S_OK);
        EXPECT_EQ(std::string(g_state.pageTitle), title.substr(0, 255));
        EXPECT_TRUE(guard.Intact());
    }
    sink->Release();
}

TEST_F(EventSinkTest, MalformedAndOtherEventsChangeNothing) {
    FakeControl control;
    auto* sink = new BrowserEventSink(control.Unknown());
    ASSERT_TRUE(sink->Connect());
    CopyText(g_state.currentUrl, "http://kept.example/");
    CopyText(g_state.pageTitle, "kept title");
    CopyText(g_state.requestedUrl, "http://requested.example/");
    VARIANT one;
    one.vt = VT_BSTR;
    one.bstrVal = WideString("http://wrong.example/");
    VARIANT seven[7];
    for (VARIANT& a : seven) {
        a.vt = VT_BSTR;
        a.bstrVal = one.bstrVal;
    }
    const struct {
        DISPID id;
        VARIANT* args;
        UINT count;
    } cases[] = {
        {DISPID_BEFORENAVIGATE2, &one, 1},   // too few arguments
        {DISPID_BEFORENAVIGATE2, seven, 7},  // pDisp not an IDispatch
        {DISPID_BEFORENAVIGATE2, nullptr, 7}, {DISPID_TITLECHANGE, seven, 2},
        {DISPID_TITLECHANGE, nullptr, 0},     {DISPID_NEWWINDOW3, seven, 4},
        {DISPID_NEWWINDOW3, nullptr, 5},      {DISPID_NAVIGATECOMPLETE2, seven, 2},
        {DISPID_DOCUMENTCOMPLETE, seven, 2},  {DISPID_NAVIGATEERROR, seven, 5},
        {DISPID_NEWWINDOW2, seven, 2},        {DISPID_STATUSTEXTCHANGE, &one, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Fire(sink, c.id, c.args, c.count), S_OK);
        EXPECT_STREQ(g_state.currentUrl, "http://kept.example/");
        EXPECT_STREQ(g_state.pageTitle, "kept title");
        EXPECT_STREQ(g_state.requestedUrl, "http://requested.example/");
    }
    EXPECT_EQ(sink->Invoke(DISPID_TITLECHANGE, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr,
                           nullptr, nullptr),
              S_OK);
    EXPECT_STREQ(g_state.pageTitle, "kept title");
    EXPECT_TRUE(sink->IsConnected());  // only OnQuit disconnects
    SysFreeString(one.bstrVal);
    Fire(sink, DISPID_ONQUIT, nullptr, 0);
    sink->Release();
    EXPECT_EQ(control.references, 0);
}

// NewWindow3 sends command 3017 to the real main window, which navigates the
// real browser to requestedUrl while the event is still being delivered.
TEST_F(MainWindowTest, NewWindow3OpensThePageInTheHostedBrowser) {
    ASSERT_NE(CreateMain(), nullptr);
    ASSERT_NE(g_state.browser, nullptr);
    FakeControl control;
    auto* sink = new BrowserEventSink(control.Unknown());
    const std::string address = WebUrl("/newwindow/target.html");
    const std::string longAddress = WebUrl("/newwindow/") + std::string(1500, 'n');
    const std::string empty;
    struct Case {
        const char* name;
        const std::string* address;  // null: no address at all
        std::string requestedUrl;    // afterwards
        bool navigates;
    };
    const Case cases[] = {
        {"address", &address, address, true},
        {"null address", nullptr, address, false},
        {"empty address", &empty, address, false},
        {"address longer than every buffer", &longAddress, longAddress.substr(0, 255), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PumpMessages(100);  // the last case's navigation settles
        const std::string before = LocationUrl(g_state.browser);
        g_state.autoDetect = 1;
        g_state.selection = kSelectionSet;
        // The navigation's own BeforeNavigate2 may rewrite currentUrl.
        NeighbourGuard guard(g_state.requestedUrl, g_state.currentUrl);
        EXPECT_EQ(FireNewWindow3(sink, c.address), VARIANT_TRUE);  // the new window never opens
        EXPECT_EQ(std::string(g_state.requestedUrl), c.requestedUrl);
        EXPECT_TRUE(guard.Intact());
        if (c.navigates) {
            EXPECT_EQ(g_state.autoDetect, 0);  // command 3017 stops the detection
            EXPECT_EQ(g_state.selection, kSelectionNone);
            EXPECT_EQ(WaitForLocation(g_state.browser, c.requestedUrl), c.requestedUrl);
        } else {
            EXPECT_EQ(g_state.autoDetect, 1);
            PumpMessages(100);
            EXPECT_EQ(LocationUrl(g_state.browser), before);
        }
        g_state.autoDetect = 0;
    }
    sink->Release();
}

// The sink on a real control: a navigation's BeforeNavigate2 reaches it while
// it is advised, and no longer once OnQuit has unadvised it.
TEST_F(EventSinkTest, RealControlEventsStopAfterOnQuit) {
    g_createBrowserHostHook = nullptr;
    InitControlHosting();  // false once the host class is registered already
    WNDCLASSA cls = {};
    cls.lpfnWndProc = DefWindowProcA;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "TarvenSinkTestParent";
    RegisterClassA(&cls);
    HWND parent = CreateWindowExA(0, cls.lpszClassName, "sink test", WS_OVERLAPPEDWINDOW, 0, 0, 400,
                                  300, nullptr, nullptr, cls.hInstance, nullptr);
    HWND host = CreateBrowserHost(parent);
    ASSERT_NE(host, nullptr);
    IUnknown* control = GetHostedControl(host);
    ASSERT_NE(control, nullptr);
    IWebBrowser2* browser = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)), S_OK);
    g_state.browser = browser;
    auto* sink = new BrowserEventSink(control);
    ASSERT_TRUE(sink->Connect());

    // The control's own IDispatch is what it passes as pDisp for the top level.
    IDispatch* top = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&top)), S_OK);
    FireBeforeNavigate2(sink, top, "http://direct.example/");
    EXPECT_STREQ(g_state.currentUrl, "http://direct.example/");
    top->Release();

    const std::string first = WebUrl("/sink/first.html");
    BrowserNavigate(first.c_str());
    for (int i = 0; i < 60 && first != g_state.currentUrl; ++i) PumpMessages(50);
    EXPECT_EQ(std::string(g_state.currentUrl), first);

    Fire(sink, DISPID_ONQUIT, nullptr, 0);
    EXPECT_FALSE(sink->IsConnected());
    g_state.currentUrl[0] = '\0';
    const std::string second = WebUrl("/sink/second.html");
    BrowserNavigate(second.c_str());
    EXPECT_EQ(WaitForLocation(browser, second), second);
    PumpMessages(200);
    EXPECT_STREQ(g_state.currentUrl, "");

    g_state.browser = nullptr;
    sink->Release();
    browser->Release();
    control->Release();
    DestroyWindow(host);
    DestroyWindow(parent);
    PumpMessages(50);
}
