// GetRunningIeUrl and command 3025: against a shell window collection of the
// test's own, registered for the ShellWindows class, with frame windows of the
// class "IEFrame" made here; and against what Wine's own collection gives.
#include <windows.h>
#include <exdisp.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"
#include "com_test_util.h"
#include "main_window_fixture.h"
#include "resources/resource.h"
#include "web_browser_double.h"

namespace {
// A browser window of the collection: an Internet Explorer or a file explorer,
// told apart only by the window handle it reports.
class FakeShellBrowser : public WebBrowserDouble {
   public:
    FakeShellBrowser(HWND window, HRESULT windowResult, std::string location,
                     HRESULT locationResult)
        : window_(window),
          windowResult_(windowResult),
          location_(std::move(location)),
          locationResult_(locationResult) {}
    virtual ~FakeShellBrowser() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID_IWebBrowser2) || IsEqualIID(iid, IID_IWebBrowserApp) ||
            IsEqualIID(iid, IID_IWebBrowser)) {
            *object = static_cast<IWebBrowser2*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    HRESULT STDMETHODCALLTYPE get_HWND(SHANDLE_PTR* handle) override {
        if (FAILED(windowResult_)) return windowResult_;
        *handle = reinterpret_cast<SHANDLE_PTR>(window_);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_LocationURL(BSTR* location) override {
        ++locationReads;
        if (FAILED(locationResult_)) return locationResult_;
        *location = WideString(location_);
        return S_OK;
    }

    long references = 0;
    int locationReads = 0;

   private:
    HWND window_;
    HRESULT windowResult_;
    std::string location_;
    HRESULT locationResult_;
};

// One entry of the collection: an object that may or may not be a browser.
class FakeShellItem : public IDispatch {
   public:
    FakeShellItem(FakeShellBrowser* browser, HRESULT queryResult)
        : browser_(browser), queryResult_(queryResult) {}
    virtual ~FakeShellItem() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
            *object = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        if (IsEqualIID(iid, IID_IWebBrowser2)) {
            if (browser_ != nullptr) return browser_->QueryInterface(iid, object);
            return queryResult_;
        }
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    TARVEN_NOT_IMPL(GetTypeInfoCount, (UINT*))
    TARVEN_NOT_IMPL(GetTypeInfo, (UINT, LCID, ITypeInfo**))
    TARVEN_NOT_IMPL(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    TARVEN_NOT_IMPL(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))

    long references = 0;

   private:
    FakeShellBrowser* browser_;
    HRESULT queryResult_;
};

class FakeShellWindows : public IShellWindows {
   public:
    virtual ~FakeShellWindows() = default;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID_IShellWindows)) {
            *object = static_cast<IShellWindows*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }

    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        ++countReads;
        if (FAILED(countResult)) return countResult;
        *count = static_cast<LONG>(items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Item(VARIANT index, IDispatch** item) override {
        *item = nullptr;
        if (FAILED(itemResult)) return itemResult;
        if (index.vt != VT_I4 || index.lVal < 0 ||
            static_cast<size_t>(index.lVal) >= items.size()) {
            return E_INVALIDARG;
        }
        FakeShellItem* entry = items[static_cast<size_t>(index.lVal)];
        if (entry == nullptr) return S_FALSE;  // a closed window leaves an empty slot
        entry->AddRef();
        *item = entry;
        return S_OK;
    }

    TARVEN_NOT_IMPL(GetTypeInfoCount, (UINT*))
    TARVEN_NOT_IMPL(GetTypeInfo, (UINT, LCID, ITypeInfo**))
    TARVEN_NOT_IMPL(GetIDsOfNames, (REFIID, LPOLESTR*, UINT, LCID, DISPID*))
    TARVEN_NOT_IMPL(Invoke, (DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*))
    TARVEN_NOT_IMPL(_NewEnum, (IUnknown**))
    TARVEN_NOT_IMPL(Register, (IDispatch*, LONG, int, LONG*))
    TARVEN_NOT_IMPL(RegisterPending, (LONG, VARIANT*, VARIANT*, int, LONG*))
    TARVEN_NOT_IMPL(Revoke, (LONG))
    TARVEN_NOT_IMPL(OnNavigate, (LONG, VARIANT*))
    TARVEN_NOT_IMPL(OnActivated, (LONG, VARIANT_BOOL))
    TARVEN_NOT_IMPL(FindWindowSW, (VARIANT*, VARIANT*, int, LONG*, int, IDispatch**))
    TARVEN_NOT_IMPL(OnCreated, (LONG, IUnknown*))
    TARVEN_NOT_IMPL(ProcessAttachDetach, (VARIANT_BOOL))

    std::vector<FakeShellItem*> items;
    HRESULT countResult = S_OK;
    HRESULT itemResult = S_OK;
    long references = 0;
    int countReads = 0;
};

class FakeShellWindowsFactory : public IClassFactory {
   public:
    explicit FakeShellWindowsFactory(FakeShellWindows* windows) : windows_(windows) {}
    virtual ~FakeShellWindowsFactory() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
            *object = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        ++created;
        return windows_->QueryInterface(iid, object);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
    int created = 0;

   private:
    FakeShellWindows* windows_;
};

// Registers the fake collection as the ShellWindows class for this apartment.
class ShellWindowsRegistration {
   public:
    explicit ShellWindowsRegistration(FakeShellWindows* windows) : factory_(windows) {
        result_ = CoRegisterClassObject(CLSID_ShellWindows, &factory_,
                                        CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                        REGCLS_MULTIPLEUSE, &cookie_);
    }
    ~ShellWindowsRegistration() {
        if (SUCCEEDED(result_)) CoRevokeClassObject(cookie_);
    }
    ShellWindowsRegistration(const ShellWindowsRegistration&) = delete;
    ShellWindowsRegistration& operator=(const ShellWindowsRegistration&) = delete;
    HRESULT result() const { return result_; }
    int created() const { return factory_.created; }

   private:
    FakeShellWindowsFactory factory_;
    DWORD cookie_ = 0;
    HRESULT result_;
};

// Two hidden top-level windows of the Internet Explorer frame class: `frame`
// is the one FindWindowA returns, `other` a second Internet Explorer.
struct IeFrames {
    IeFrames() {
        WNDCLASSA cls = {};
        cls.lpfnWndProc = DefWindowProcA;
        cls.hInstance = GetModuleHandleA(nullptr);
        cls.lpszClassName = "IEFrame";
        RegisterClassA(&cls);
        HWND a = CreateWindowExA(0, "IEFrame", "first", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, cls.hInstance, nullptr);
        HWND b = CreateWindowExA(0, "IEFrame", "second", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                 nullptr, nullptr, cls.hInstance, nullptr);
        frame = FindWindowA("IEFrame", nullptr);
        other = frame == a ? b : a;
    }
    ~IeFrames() {
        DestroyWindow(frame);
        DestroyWindow(other);
    }
    IeFrames(const IeFrames&) = delete;
    IeFrames& operator=(const IeFrames&) = delete;
    HWND frame = nullptr;
    HWND other = nullptr;
};

class OleThread : public ::testing::Test {
   protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr))); }
    void TearDown() override { OleUninitialize(); }
};

HWND Explorer() {
    return GetDesktopWindow();
}  // any window that is no IE frame

HWND CreatePlainHost(HWND parent) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 500, 300, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

enum class Window { kFrame, kOther, kExplorer };
enum class Kind { kBrowser, kEmptySlot, kNotBrowser, kQueryFails };

struct Entry {
    Kind kind;
    Window window;
    std::string location;
    HRESULT windowResult;
    HRESULT locationResult;
};

Entry Browser(Window window, const std::string& location, HRESULT windowResult = S_OK,
              HRESULT locationResult = S_OK) {
    return {Kind::kBrowser, window, location, windowResult, locationResult};
}
Entry Slot(Kind kind) {
    return {kind, Window::kExplorer, "", S_OK, S_OK};
}

const std::string kLongAddress = "http://long.example/" + std::string(1000, 'q');
}  // namespace

TEST_F(OleThread, RunningIeUrlFindsOnlyTheFrameFindWindowReturns) {
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        HRESULT countResult;
        HRESULT itemResult;
        std::string text;
        HRESULT result;
        int matched;     // the entry whose address is read, or -1
        int countReads;  // the count is read afresh on every pass
    };
    const Case cases[] = {
        {"empty collection", {}, S_OK, S_OK, "", S_OK, -1, 1},
        {"explorer windows only",
         {Browser(Window::kExplorer, "file:///C:/"), Browser(Window::kExplorer, "file:///D:/")},
         S_OK,
         S_OK,
         "",
         S_OK,
         -1,
         3},
        {"explorer then IE",
         {Browser(Window::kExplorer, "file:///C:/"), Browser(Window::kFrame, "http://a.example/")},
         S_OK,
         S_OK,
         "http://a.example/",
         S_OK,
         1,
         2},
        {"several IE windows",
         {Browser(Window::kOther, "http://other.example/"),
          Browser(Window::kFrame, "http://mine.example/"),
          Browser(Window::kOther, "http://third.example/")},
         S_OK,
         S_OK,
         "http://mine.example/",
         S_OK,
         1,
         2},
        {"empty slot and non-browser skipped",
         {Slot(Kind::kEmptySlot), Slot(Kind::kNotBrowser),
          Browser(Window::kFrame, "http://b.example/")},
         S_OK,
         S_OK,
         "http://b.example/",
         S_OK,
         2,
         3},
        {"window handle unknown",
         {Browser(Window::kFrame, "http://x.example/", E_FAIL),
          Browser(Window::kFrame, "http://y.example/")},
         S_OK,
         S_OK,
         "http://y.example/",
         S_OK,
         1,
         2},
        {"IE with an empty address", {Browser(Window::kFrame, "")}, S_OK, S_OK, "", S_OK, 0, 1},
        {"address longer than the buffer",
         {Browser(Window::kFrame, kLongAddress)},
         S_OK,
         S_OK,
         kLongAddress.substr(0, 255),
         S_OK,
         0,
         1},
        {"count fails",
         {Browser(Window::kFrame, "http://c.example/")},
         E_NOTIMPL,
         S_OK,
         "",
         E_NOTIMPL,
         -1,
         1},
        {"item fails",
         {Browser(Window::kFrame, "http://d.example/")},
         S_OK,
         E_NOTIMPL,
         "",
         E_NOTIMPL,
         -1,
         1},
        {"query fails otherwise",
         {Slot(Kind::kQueryFails), Browser(Window::kFrame, "http://e.example/")},
         S_OK,
         S_OK,
         "",
         E_UNEXPECTED,
         -1,
         1},
        {"address unreadable",
         {Browser(Window::kFrame, "http://f.example/", S_OK, E_OUTOFMEMORY)},
         S_OK,
         S_OK,
         "",
         E_OUTOFMEMORY,
         0,
         1},
    };
    IeFrames frames;
    ASSERT_NE(frames.frame, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<FakeShellBrowser> browsers;
        browsers.reserve(c.entries.size());
        std::vector<FakeShellItem> items;
        items.reserve(c.entries.size());
        FakeShellWindows windows;
        windows.countResult = c.countResult;
        windows.itemResult = c.itemResult;
        for (const Entry& e : c.entries) {
            const HWND window = e.window == Window::kFrame   ? frames.frame
                                : e.window == Window::kOther ? frames.other
                                                             : Explorer();
            browsers.emplace_back(window, e.windowResult, e.location, e.locationResult);
            FakeShellBrowser* browser = e.kind == Kind::kBrowser ? &browsers.back() : nullptr;
            items.emplace_back(browser, e.kind == Kind::kQueryFails ? E_UNEXPECTED : E_NOINTERFACE);
            windows.items.push_back(e.kind == Kind::kEmptySlot ? nullptr : &items.back());
        }
        ShellWindowsRegistration registration(&windows);
        ASSERT_TRUE(SUCCEEDED(registration.result()));

        char text[256 + 16];
        std::memset(text, '#', sizeof text);
        const HRESULT result = GetRunningIeUrl(text, 256);

        EXPECT_EQ(registration.created(), 1);
        EXPECT_EQ(std::string(text), c.text);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(std::string(text + 256, 16), std::string(16, '#'));  // nothing beyond the buffer
        EXPECT_EQ(windows.countReads, c.countReads);
        EXPECT_EQ(windows.references, 0);  // every interface given back
        for (size_t i = 0; i < browsers.size(); ++i) {
            EXPECT_EQ(browsers[i].locationReads, static_cast<int>(i) == c.matched ? 1 : 0) << i;
            EXPECT_EQ(browsers[i].references, 0) << i;
            EXPECT_EQ(items[i].references, 0) << i;
        }
    }
}

TEST_F(OleThread, RunningIeUrlWithoutAnIeFrameMatchesNoWindow) {
    ASSERT_EQ(FindWindowA("IEFrame", nullptr), nullptr);
    // A window of the collection that reports no handle is still no IE frame.
    FakeShellBrowser browser(nullptr, S_OK, "http://nohandle.example/", S_OK);
    FakeShellItem item(&browser, E_NOINTERFACE);
    FakeShellWindows windows;
    windows.items.push_back(&item);
    ShellWindowsRegistration registration(&windows);
    ASSERT_TRUE(SUCCEEDED(registration.result()));
    char text[256] = "old";
    EXPECT_EQ(GetRunningIeUrl(text, sizeof text), S_OK);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(browser.locationReads, 0);
}

// What Wine gives with a real iexplore.exe open: FindWindowA finds its frame,
// but the shell's collection of browser windows yields no address (here its
// class is not even registered; where it is, get_Count answers E_NOTIMPL).
TEST_F(OleThread, RunningIeUrlUnderWineIsEmptyEvenWithIeOpen) {
    ASSERT_EQ(FindWindowA("IEFrame", nullptr), nullptr);
    char text[256] = "old";
    HRESULT result = GetRunningIeUrl(text, sizeof text);
    EXPECT_STREQ(text, "");
    RecordProperty("without_ie", static_cast<int>(result));

    char commandLine[] = "\"C:\\Program Files\\Internet Explorer\\iexplore.exe\" about:blank";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        GTEST_SKIP() << "no iexplore.exe to start";
    }
    HWND frame = nullptr;
    for (int i = 0; i < 200 && frame == nullptr; ++i) {
        Sleep(50);
        frame = FindWindowA("IEFrame", nullptr);
    }
    EXPECT_NE(frame, nullptr) << "iexplore.exe showed no IEFrame window";
    std::strcpy(text, "old");
    result = GetRunningIeUrl(text, sizeof text);
    EXPECT_STREQ(text, "");
    RecordProperty("with_ie", static_cast<int>(result));

    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int i = 0; i < 100 && FindWindowA("IEFrame", nullptr) != nullptr; ++i) Sleep(50);
    EXPECT_EQ(FindWindowA("IEFrame", nullptr), nullptr);
}

// Command 3025 (key I) with the real browser of the main window.
TEST_F(MainWindowTest, IeUrlCommandNavigatesOnlyToAFoundAddress) {
    ASSERT_NE(CreateMain(), nullptr);
    ASSERT_NE(g_state.browser, nullptr);
    IeFrames frames;
    const std::string address = WebUrl("/ie/shown-in-ie.html");
    struct Case {
        const char* name;
        std::string shown;  // the IE frame's address; empty: no IE in the collection
        bool navigates;
    };
    const Case cases[] = {{"no IE", "", false}, {"IE with an address", address, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeShellBrowser browser(frames.frame, S_OK, c.shown, S_OK);
        FakeShellItem item(&browser, E_NOINTERFACE);
        FakeShellWindows windows;
        if (!c.shown.empty()) windows.items.push_back(&item);
        ShellWindowsRegistration registration(&windows);
        ASSERT_TRUE(SUCCEEDED(registration.result()));
        PumpMessages(100);  // earlier navigations settle
        const std::string before = LocationUrl(g_state.browser);
        g_state.autoDetect = 1;
        g_state.selection = kSelectionSet;
        g_state.eraseNext = 0;
        CopyText(g_state.requestedUrl, "http://requested.example/");

        SendMessageA(main_, WM_COMMAND, IDM_IE_URL, 0);

        EXPECT_EQ(registration.created(), 1);
        EXPECT_STREQ(g_state.requestedUrl, "http://requested.example/");
        if (c.navigates) {
            EXPECT_EQ(g_state.autoDetect, 0);
            EXPECT_EQ(g_state.selection, kSelectionNone);
            EXPECT_EQ(g_state.eraseNext, 1);
            EXPECT_EQ(WaitForLocation(g_state.browser, address), address);
        } else {
            EXPECT_EQ(g_state.autoDetect, 1);
            EXPECT_EQ(g_state.selection, kSelectionSet);
            EXPECT_EQ(g_state.eraseNext, 0);
            PumpMessages(100);
            EXPECT_EQ(LocationUrl(g_state.browser), before);
        }
        g_state.autoDetect = 0;
    }
}

// Without a browser the found address is not navigated to, but the command
// still stops the detection and asks for an erase.
TEST_F(MainWindowTest, IeUrlCommandWithoutABrowserStillStopsDetection) {
    g_createBrowserHostHook = CreatePlainHost;
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));  // no host window does it here
    {
        ASSERT_NE(CreateMain(), nullptr);
        ASSERT_EQ(g_state.browser, nullptr);
        IeFrames frames;
        FakeShellBrowser browser(frames.frame, S_OK, "http://found.example/", S_OK);
        FakeShellItem item(&browser, E_NOINTERFACE);
        FakeShellWindows windows;
        windows.items.push_back(&item);
        ShellWindowsRegistration registration(&windows);
        ASSERT_TRUE(SUCCEEDED(registration.result()));
        g_state.autoDetect = 1;
        g_state.selection = kSelectionSet;
        g_state.eraseNext = 0;
        SendMessageA(main_, WM_COMMAND, IDM_IE_URL, 0);
        EXPECT_EQ(browser.locationReads, 1);
        EXPECT_EQ(g_state.autoDetect, 0);
        EXPECT_EQ(g_state.selection, kSelectionNone);
        EXPECT_EQ(g_state.eraseNext, 1);
        EXPECT_STREQ(g_state.requestedUrl, "");
    }
    OleUninitialize();
}
