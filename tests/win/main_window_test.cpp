// The main frame window driven in-process: start-up, layout, the two-step
// close, the keyboard filter, the resources the commands rely on.
#include "main_window_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/commands.h"
#include "state/settings.h"
#include "capture/view_window_win.h"

namespace {
RECT ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Message boxes seen while a modal loop ran: their captions and texts.
std::vector<std::string> g_boxes;

void CALLBACK CloseErrorBoxes(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", "Error!");
    if (box == nullptr) return;
    char text[256] = "";
    HWND label = FindWindowExA(box, nullptr, "Static", nullptr);
    while (label != nullptr && GetWindowTextLengthA(label) == 0)
        label = FindWindowExA(box, label, "Static", nullptr);
    if (label != nullptr) GetWindowTextA(label, text, sizeof text);
    g_boxes.push_back(text);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

HWND CreatePlainHost(HWND parent) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 500, 300, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

// A control that is no web browser: it answers only IUnknown.
class NotABrowser : public IUnknown {
   public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (IsEqualIID(iid, IID_IUnknown)) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--references); }
    virtual ~NotABrowser() = default;
    long references = 0;
};
NotABrowser g_notABrowser;

LRESULT CALLBACK FakeHostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    static const UINT getControl = RegisterWindowMessageA("WM_ATLGETCONTROL");
    if (message == getControl) {
        g_notABrowser.AddRef();
        return reinterpret_cast<LRESULT>(static_cast<IUnknown*>(&g_notABrowser));
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateFakeHost(HWND parent) {
    WNDCLASSA cls = {};
    cls.lpfnWndProc = FakeHostProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.lpszClassName = "TarvenFakeHost";
    RegisterClassA(&cls);
    return CreateWindowExA(0, cls.lpszClassName, "", WS_CHILD | WS_VISIBLE, 10, 10, 500, 300,
                           parent, nullptr, cls.hInstance, nullptr);
}
}  // namespace

TEST_F(MainWindowTest, StartsWithItsChildrenAndTheBrowser) {
    ASSERT_NE(CreateMain(), nullptr);
    HWND view = FindWindowExA(main_, nullptr, "TARVENVIEW", nullptr);
    HWND host = FindWindowExA(main_, nullptr, "AtlAxWin", nullptr);
    EXPECT_EQ(view, reinterpret_cast<HWND>(g_state.viewWindow));
    EXPECT_EQ(host, reinterpret_cast<HWND>(g_state.browserWindow));
    EXPECT_TRUE(GetWindowLongA(view, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    EXPECT_NE(g_state.browser, nullptr);
    char title[256];
    GetWindowTextA(main_, title, sizeof title);
    EXPECT_STREQ(title, "Duovue Tarven");
    // First run: the defaults of absent settings, an empty history.
    EXPECT_EQ(g_state.stereoMode, 3);
    EXPECT_EQ(g_state.captureFps, 20);
    for (const auto& slot : g_state.urlHistory) EXPECT_STREQ(slot, "");
    const std::string path = g_state.favoritesPath;
    EXPECT_EQ(path.substr(path.size() - 13), "\\fvtarven.txt");
}

TEST_F(MainWindowTest, LoadsAndClampsStoredSettings) {
    struct Case {
        const char* capfrq;
        const char* stereoType;
        int fps;
        int mode;
    };
    const Case cases[] = {{"0", "abc", 1, 0},
                          {"-5", "7", 1, 7},
                          {"abc", "80", 1, 80},
                          {"75", "-2", 60, -2},
                          {"33", "12", 33, 12}};
    for (const Case& c : cases) {
        SetSetting("Capfrq", c.capfrq);
        SetSetting("StereoType", c.stereoType);
        SetSetting("URL0", "http://a.example/");
        SetSetting("URL9", std::string(99, 'z').c_str());
        g_state = ViewerState{};
        ASSERT_NE(CreateMain(), nullptr);
        EXPECT_EQ(g_state.captureFps, c.fps) << c.capfrq;
        EXPECT_EQ(g_state.stereoMode, c.mode) << c.stereoType;
        EXPECT_STREQ(g_state.urlHistory[0], "http://a.example/");
        EXPECT_EQ(std::string(g_state.urlHistory[9]), std::string(99, 'z'));
        g_state.closing = 1;
        SendMessageA(main_, WM_CLOSE, 0, 0);
        PumpMessages(100);
    }
}

TEST_F(MainWindowTest, LaysOutTheTwoHalves) {
    ASSERT_NE(CreateMain(), nullptr);
    SendMessageA(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(801, 601));
    const RECT view = ChildRect(main_, reinterpret_cast<HWND>(g_state.viewWindow));
    const RECT host = ChildRect(main_, reinterpret_cast<HWND>(g_state.browserWindow));
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.right, 801);
    EXPECT_EQ(view.bottom, 300);
    EXPECT_EQ(host.left, 0);
    EXPECT_EQ(host.top, 300);
    EXPECT_EQ(host.right, 801);
    EXPECT_EQ(host.bottom, 600);
    EXPECT_EQ(g_state.browserArea, (Rect{0, 0, 800, 300}));
    EXPECT_EQ(g_state.eraseNext, 1);
}

TEST_F(MainWindowTest, FirstCloseAsksForTheClosePageThenCloses) {
    ASSERT_NE(CreateMain(), nullptr);
    SendMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(main_));
    EXPECT_EQ(g_state.closing, 1);
    int code = -1;
    EXPECT_TRUE(PumpMessages(3000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_EQ(g_state.browser, nullptr);
    EXPECT_EQ(g_state.viewImage, nullptr);
}

TEST_F(MainWindowTest, SecondCloseClosesAtOnce) {
    ASSERT_NE(CreateMain(), nullptr);
    SendMessageA(main_, WM_CLOSE, 0, 0);
    SendMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(main_));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(g_state.viewWindow)));
    int code = -1;
    EXPECT_TRUE(PumpMessages(500, &code));
    EXPECT_EQ(code, 0);
}

// Start-up with a host of the test's own, while a timer records and closes any
// "Error!" box that start-up shows.
class StartupReportTest : public MainWindowTest {
   protected:
    void StartWithHost(CreateBrowserHostFn host) {
        g_boxes.clear();
        g_createBrowserHostHook = host;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseErrorBoxes);
        ASSERT_NE(CreateMain(), nullptr);
        PumpMessages(200);
        KillTimer(nullptr, timer);
    }
};

TEST_F(StartupReportTest, RunsSilentlyWithoutAControl) {
    StartWithHost(CreatePlainHost);
    EXPECT_TRUE(g_boxes.empty());
    EXPECT_EQ(g_state.browser, nullptr);
    // Browser commands do nothing, the rest of each command still runs.
    SendMessageA(main_, WM_COMMAND, IDM_GO_BACK, 0);
    SendMessageA(main_, WM_COMMAND, IDM_NAVIGATE_REQUESTED, 0);
    SendMessageA(main_, WM_COMMAND, 1007, 0);
    EXPECT_EQ(g_state.stereoMode, 7);
    SendMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(g_state.closing, 1);
    int code = -1;
    EXPECT_TRUE(PumpMessages(3000, &code));
    EXPECT_EQ(code, 0);
}

TEST_F(StartupReportTest, ReportsAControlThatIsNoBrowserOnce) {
    StartWithHost(CreateFakeHost);
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0], "IE Intialize error!");
    EXPECT_EQ(g_state.browser, nullptr);
    EXPECT_EQ(g_notABrowser.references, 0);  // the control reference was given back
    EXPECT_TRUE(IsWindow(main_));            // and the program runs on
}

TEST_F(MainWindowTest, KeyboardFilterLetsBrowserKeysThrough) {
    ASSERT_NE(CreateMain(), nullptr);
    HWND edit =
        CreateWindowExA(0, "Edit", "", WS_CHILD, 0, 0, 10, 10,
                        reinterpret_cast<HWND>(g_state.browserWindow), nullptr, nullptr, nullptr);
    struct Case {
        int browserKeys;
        HWND target;
        UINT message;
        bool bypass;
    };
    HWND view = reinterpret_cast<HWND>(g_state.viewWindow);
    const Case cases[] = {
        {0, edit, WM_KEYDOWN, false}, {1, edit, WM_KEYDOWN, true},   {1, edit, WM_CHAR, true},
        {1, edit, 0x108, true},       {1, edit, 0x109, false},       {1, edit, WM_MOUSEMOVE, false},
        {1, view, WM_KEYDOWN, false}, {1, main_, WM_KEYDOWN, false}, {1, edit, WM_SYSKEYDOWN, true},
    };
    for (const Case& c : cases) {
        g_state.browserKeys = c.browserKeys;
        MSG msg = {};
        msg.hwnd = c.target;
        msg.message = c.message;
        EXPECT_EQ(BypassesAccelerators(msg), c.bypass) << c.browserKeys << " " << c.message;
    }
    DestroyWindow(edit);
}

TEST(Resources, AcceleratorTableMatchesTheCommands) {
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "TARVEN");
    ASSERT_NE(table, nullptr);
    ACCEL entries[64];
    const int count = CopyAcceleratorTableA(table, entries, 64);
    ASSERT_EQ(count, 47);
    // The resource lists the keys in its own order; compare both sorted by key.
    std::vector<AcceleratorDef> wanted = TableAccelerators(kCommandTable);
    ASSERT_EQ(wanted.size(), 47u);
    const auto byKey = [](const AcceleratorDef& a, const AcceleratorDef& b) {
        return std::make_pair(a.virtualKey, a.modifiers) <
               std::make_pair(b.virtualKey, b.modifiers);
    };
    std::sort(wanted.begin(), wanted.end(), byKey);
    std::vector<ACCEL> loaded(entries, entries + count);
    std::sort(loaded.begin(), loaded.end(), [](const ACCEL& a, const ACCEL& b) {
        return std::make_pair(a.key, a.fVirt & (FCONTROL | FALT | FSHIFT)) <
               std::make_pair(b.key, b.fVirt & (FCONTROL | FALT | FSHIFT));
    });
    for (int i = 0; i < count; ++i) {
        const AcceleratorDef& want = wanted[static_cast<size_t>(i)];
        BYTE flags = FVIRTKEY | FNOINVERT;
        if (want.modifiers & kAccelCtrl) flags |= FCONTROL;
        if (want.modifiers & kAccelAlt) flags |= FALT;
        if (want.modifiers & kAccelShift) flags |= FSHIFT;
        EXPECT_EQ(loaded[i].fVirt & ~0x80, flags) << i;  // 0x80 marks the last entry
        EXPECT_EQ(loaded[i].key, want.virtualKey) << i;
        EXPECT_EQ(loaded[i].cmd, want.commandId) << i;
    }
}

TEST(Resources, ContextMenuShowsTheStateItsBuiltFrom) {
    g_state = ViewerState{};
    g_state.stereoMode = 5;
    g_state.doubleWidth = 1;
    HMENU menu = BuildContextMenu();
    ASSERT_EQ(GetMenuItemCount(menu), 22);
    char text[256];
    GetMenuStringA(menu, 0, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Stereo");
    HMENU modes = GetSubMenu(menu, 0);
    ASSERT_EQ(GetMenuItemCount(modes), 10);
    GetMenuStringA(modes, 9, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "3D DLP TV\t9");
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ((GetMenuState(modes, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0,
                  i == 5);
    }
    GetMenuStringA(menu, 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "URL Jump...\tS");
    GetMenuStringA(menu, 15, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Full screen\tF11");
    GetMenuStringA(menu, 16, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Save picture...\tCtrl+S");
    GetMenuStringA(menu, 17, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Capture another window...\tG");
    GetMenuStringA(menu, 21, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "Close");
    EXPECT_TRUE(GetMenuState(menu, IDM_DOUBLE_WIDTH, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, IDM_DOUBLE_HEIGHT, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, IDM_SWAP, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_FALSE(GetMenuState(menu, IDM_FULL_SCREEN, MF_BYCOMMAND) & MF_CHECKED);
    DestroyMenu(menu);
}
