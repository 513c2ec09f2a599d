// How start-up prepares the hosted browser control: the document-mode value
// named after the running program (here the test program itself), and the
// silent flag, as the real control and a recording control of the test's own
// see it.
#include <windows.h>
#include <exdisp.h>
#include <exdispid.h>
#include <ocidl.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <string>

#include "app/startup.h"
#include "com_test_util.h"
#include "main_window_fixture.h"
#include "web_browser_double.h"

namespace {
std::string OwnFileName() {
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string full = path;
    return full.substr(full.rfind('\\') + 1);
}

struct RawValue {
    LONG result = ERROR_FILE_NOT_FOUND;
    DWORD type = 0;
    std::string data;
};

RawValue ReadEmulationValue() {
    RawValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS) {
        return value;
    }
    char data[64] = "";
    DWORD size = sizeof data;
    value.result = RegQueryValueExA(key, OwnFileName().c_str(), nullptr, &value.type,
                                    reinterpret_cast<BYTE*>(data), &size);
    if (value.result == ERROR_SUCCESS) value.data.assign(data, size);
    RegCloseKey(key);
    return value;
}

void WriteEmulationValue(DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, OwnFileName().c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
}

void DeleteEmulationValue() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, OwnFileName().c_str());
    RegCloseKey(key);
}

std::string Dword(DWORD value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// A web browser control of the test's own: writes put_Silent and Navigate2
// into `calls` in the order they come, and accepts the events connection
// (which the program's one event sink makes only with the first control of
// the process, in a run of many tests not this one).
class RecordingBrowser : public WebBrowserDouble,
                         public IConnectionPointContainer,
                         public IConnectionPoint {
   public:
    virtual ~RecordingBrowser() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
            IsEqualIID(iid, IID_IWebBrowser2)) {
            *object = static_cast<IWebBrowser2*>(this);
        } else if (IsEqualIID(iid, IID_IConnectionPointContainer)) {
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

    HRESULT STDMETHODCALLTYPE put_Silent(VARIANT_BOOL silent) override {
        calls += silent == VARIANT_TRUE ? "silent " : "not-silent ";
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Navigate2(VARIANT*, VARIANT*, VARIANT*, VARIANT*, VARIANT*) override {
        calls += "navigate ";
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override {
        *point = nullptr;
        if (!IsEqualIID(iid, DIID_DWebBrowserEvents2)) return CONNECT_E_NOCONNECTION;
        *point = this;
        AddRef();
        return S_OK;
    }
    TARVEN_NOT_IMPL(EnumConnectionPoints, (IEnumConnectionPoints**))
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override {
        sink->AddRef();
        sink_ = sink;
        *cookie = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override {
        if (sink_ != nullptr) sink_->Release();
        sink_ = nullptr;
        return S_OK;
    }
    TARVEN_NOT_IMPL(GetConnectionInterface, (IID*))
    TARVEN_NOT_IMPL(GetConnectionPointContainer, (IConnectionPointContainer**))
    TARVEN_NOT_IMPL(EnumConnections, (IEnumConnections**))

    long references = 0;
    std::string calls;

   private:
    IUnknown* sink_ = nullptr;
};
RecordingBrowser* g_recording = nullptr;

LRESULT CALLBACK RecordingHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT getControl = RegisterWindowMessageA("WM_ATLGETCONTROL");
    if (message == getControl && g_recording != nullptr) {
        g_recording->AddRef();
        return reinterpret_cast<LRESULT>(
            static_cast<IUnknown*>(static_cast<IWebBrowser2*>(g_recording)));
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateRecordingHost(HWND parent) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = RecordingHostProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "TarvenRecordingHost";
    RegisterClassA(&cls);
    return CreateWindowExA(0, cls.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 500, 300,
                           parent, nullptr, cls.hInstance, nullptr);
}

class BrowserSetupTest : public MainWindowTest {
   protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        DeleteEmulationValue();
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        DeleteEmulationValue();
    }
};
}  // namespace

TEST_F(BrowserSetupTest, StartUpAsksForTheNewestDocumentModeUnderTheProgramsOwnName) {
    ASSERT_EQ(ReadEmulationValue().result, ERROR_FILE_NOT_FOUND);
    ASSERT_NE(CreateMain(), nullptr);
    const RawValue value = ReadEmulationValue();
    ASSERT_EQ(value.result, ERROR_SUCCESS) << OwnFileName();
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value.data, Dword(11001));
}

TEST_F(BrowserSetupTest, TheRealControlIsSilentAfterStartUp) {
    ASSERT_NE(CreateMain(), nullptr);
    ASSERT_NE(g_state.browser, nullptr);
    VARIANT_BOOL silent = VARIANT_FALSE;
    ASSERT_EQ(g_state.browser->get_Silent(&silent), S_OK);
    EXPECT_EQ(silent, VARIANT_TRUE);
    // A control nobody set is not silent: the flag above is start-up's doing.
    IWebBrowser2* fresh = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IWebBrowser2,
                               reinterpret_cast<void**>(&fresh)),
              S_OK);
    silent = VARIANT_TRUE;
    ASSERT_EQ(fresh->get_Silent(&silent), S_OK);
    EXPECT_EQ(silent, VARIANT_FALSE);
    fresh->Release();
}

TEST_F(BrowserSetupTest, AUsersOwnValueIsLeftAlone) {
    struct Case {
        DWORD type;
        std::string data;
    };
    const Case cases[] = {
        {REG_DWORD, Dword(10000)},          {REG_DWORD, Dword(0)},
        {REG_DWORD, Dword(11001)},          {REG_SZ, std::string("9000", 5)},
        {REG_BINARY, std::string(40, 'b')},
    };
    for (const Case& c : cases) {
        const std::string label =
            "type " + std::to_string(c.type) + ", " + std::to_string(c.data.size()) + " bytes";
        WriteEmulationValue(c.type, c.data);
        g_state = ViewerState{};
        ASSERT_NE(CreateMain(), nullptr);
        const RawValue value = ReadEmulationValue();
        EXPECT_EQ(value.result, ERROR_SUCCESS) << label;
        EXPECT_EQ(value.type, c.type) << label;
        EXPECT_EQ(value.data, c.data) << label;
        g_state.closing = 1;
        SendMessageA(main_, WM_CLOSE, 0, 0);
        PumpMessages(100);
        main_ = nullptr;
    }
}

TEST_F(BrowserSetupTest, TheControlIsSetSilent) {
    RecordingBrowser recording;
    g_recording = &recording;
    g_createBrowserHostHook = CreateRecordingHost;
    ASSERT_NE(CreateMain(), nullptr);
    EXPECT_EQ(g_state.browser, static_cast<IWebBrowser2*>(&recording));
    // Silent before the first page is asked for, so that its errors stay quiet too.
    EXPECT_EQ(recording.calls, "silent navigate ");
    g_state.closing = 1;
    SendMessageA(main_, WM_CLOSE, 0, 0);
    PumpMessages(100);
    main_ = nullptr;
    g_recording = nullptr;
}
