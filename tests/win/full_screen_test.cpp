// The full-screen view driven in-process: the real view window becomes a
// topmost popup over a monitor and comes back, keys, wheel and fit work
// meanwhile, a vanished monitor gives it back, and a single monitor refuses.
#include "main_window_fixture.h"

#include <string>

#include "app/commands.h"
#include "app/full_screen_win.h"
#include "app/startup.h"

namespace {
HWND View() {
    return reinterpret_cast<HWND>(g_state.viewWindow);
}

Rect WindowRectOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

Rect ChildRect(HWND parent, HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

// Sends a key through the program's message loop and its accelerator table,
// aimed at the view, as a key press on the full-screen view arrives.
void PressKey(HWND main, WPARAM key) {
    static HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "TARVEN");
    PostMessageA(View(), WM_KEYDOWN, key, 1);
    PostQuitMessage(0);
    RunMessageLoop(main, table);
}

std::string g_boxCaption;
std::string g_boxText;

void CALLBACK CloseFullScreenBox(HWND, UINT, UINT_PTR, DWORD) {
    HWND box = FindWindowA("#32770", nullptr);
    if (box == nullptr) return;
    char caption[256] = "";
    GetWindowTextA(box, caption, sizeof caption);
    char text[512] = "";
    HWND label = FindWindowExA(box, nullptr, "Static", nullptr);
    while (label != nullptr && GetWindowTextLengthA(label) == 0)
        label = FindWindowExA(box, label, "Static", nullptr);
    if (label != nullptr) GetWindowTextA(label, text, sizeof text);
    g_boxCaption = caption;
    g_boxText = text;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// The context menu's state while it is open: seen at all, and the full-screen
// item's check mark; then it is closed.
bool g_menuSeen = false;
bool g_fullScreenChecked = false;

void CALLBACK CloseContextMenu(HWND, UINT, UINT_PTR, DWORD) {
    HWND window = FindWindowA("#32768", nullptr);
    if (window == nullptr || !IsWindowVisible(window)) return;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(window, 0x01E1 /* MN_GETHMENU */, 0, 0));
    g_menuSeen = true;
    g_fullScreenChecked = (GetMenuState(menu, IDM_FULL_SCREEN, MF_BYCOMMAND) & MF_CHECKED) != 0;
    EndMenu();
}

void ExpectInTheWindow(HWND main) {
    HWND view = View();
    EXPECT_EQ(g_state.fullScreen, 0);
    EXPECT_EQ(GetAncestor(view, GA_PARENT), main);
    const LONG_PTR style = GetWindowLongPtrA(view, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_FALSE(style & WS_POPUP);
    EXPECT_FALSE(GetWindowLongPtrA(view, GWL_EXSTYLE) & WS_EX_TOPMOST);
    RECT client;
    GetClientRect(main, &client);
    const Rect upper = SplitClientArea(client.right, client.bottom).view;  // x, y, width, height
    EXPECT_EQ(ChildRect(main, view),
              (Rect{upper.left, upper.top, upper.left + upper.right, upper.top + upper.bottom}));
    EXPECT_TRUE(IsWindowVisible(view));
}
}  // namespace

TEST_F(MainWindowTest, FullScreenViewCoversItsMonitorAndKeysWheelMenuAndFitWork) {
    ASSERT_NE(CreateMain(), nullptr);
    Rect monitors[kMaxMonitors];
    ASSERT_GE(ListMonitors(monitors), 1);
    const Rect monitor = monitors[0];
    g_state.stereoMode = 9;
    EnterFullScreen(main_, monitor);
    PumpMessages(100);

    HWND view = View();
    EXPECT_EQ(g_state.fullScreen, 1);
    EXPECT_EQ(GetAncestor(view, GA_PARENT), GetDesktopWindow());
    EXPECT_EQ(GetWindow(view, GW_OWNER), main_);
    const LONG_PTR style = GetWindowLongPtrA(view, GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CHILD | WS_CAPTION | WS_THICKFRAME | WS_BORDER));
    EXPECT_TRUE(GetWindowLongPtrA(view, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(WindowRectOf(view), monitor);

    // Resizing the main window leaves the view on its monitor.
    SetWindowPos(main_, nullptr, 0, 0, 640, 500, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(WindowRectOf(view), monitor);
    const int browserHeight = RectHeight(g_state.browserArea);
    ASSERT_GT(browserHeight, 0);

    // Keys and the wheel reach their commands; F fits the browser area to the
    // monitor's height, which also lifts the zoom-up limit above 100.
    PressKey(main_, '7');
    EXPECT_EQ(g_state.stereoMode, 7);
    SendMessageA(view, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(g_state.zoomPercent, 110);
    PressKey(main_, 'F');
    EXPECT_EQ(g_state.zoomPercent, RectHeight(monitor) * 100 / browserHeight);
    // The right button opens the context menu, with its full-screen item checked.
    g_menuSeen = false;
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseContextMenu);
    SendMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(g_menuSeen);
    EXPECT_TRUE(g_fullScreenChecked);
    EXPECT_EQ(g_state.fullScreen, 1);

    // A display change that keeps the monitor keeps the view on it.
    SendMessageA(main_, WM_DISPLAYCHANGE, 24, MAKELPARAM(RectWidth(monitor), RectHeight(monitor)));
    EXPECT_EQ(g_state.fullScreen, 1);

    // Escape returns to the window and resets nothing.
    const int zoom = g_state.zoomPercent;
    g_state.offsetX = 5;
    PressKey(main_, VK_ESCAPE);
    ExpectInTheWindow(main_);
    EXPECT_EQ(g_state.zoomPercent, zoom);
    EXPECT_EQ(g_state.offsetX, 5);
    // In the window Escape resets again.
    PressKey(main_, VK_ESCAPE);
    EXPECT_EQ(g_state.offsetX, 0);

    // F11 toggles back out too.
    EnterFullScreen(main_, monitor);
    PressKey(main_, VK_F11);
    ExpectInTheWindow(main_);
}

TEST_F(MainWindowTest, FullScreenViewComesBackWhenItsMonitorGoes) {
    ASSERT_NE(CreateMain(), nullptr);
    Rect monitors[kMaxMonitors];
    ASSERT_GE(ListMonitors(monitors), 1);
    struct Case {
        const char* name;
        Rect shown;  // the monitor the view was put on
    };
    const Rect m = monitors[0];
    const Case cases[] = {
        {"another resolution", {m.left, m.top, m.right - 256, m.bottom - 256}},
        {"unplugged", {m.right, m.top, m.right + 1920, m.top + 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnterFullScreen(main_, c.shown);
        EXPECT_EQ(g_state.fullScreen, 1);
        SendMessageA(main_, WM_DISPLAYCHANGE, 24, 0);
        ExpectInTheWindow(main_);
    }
}

TEST_F(MainWindowTest, FullScreenWithOneMonitorSaysWhyAndChangesNothing) {
    ASSERT_NE(CreateMain(), nullptr);
    Rect monitors[kMaxMonitors];
    if (ListMonitors(monitors) != 1) GTEST_SKIP() << "this display has more than one monitor";
    g_state.autoDetect = 1;
    g_state.offsetX = 3;
    PumpMessages(100);
    const Rect before = ChildRect(main_, View());
    struct Saved {
        int32_t autoDetect, selection, offsetX, zoomPercent, eraseNext;
    };
    const Saved saved = {g_state.autoDetect, g_state.selection, g_state.offsetX,
                         g_state.zoomPercent, g_state.eraseNext};
    g_boxText.clear();
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, CloseFullScreenBox);
    SendMessageA(main_, WM_COMMAND, IDM_FULL_SCREEN, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_boxCaption, "Full screen");
    EXPECT_EQ(g_boxText,
              "Full screen needs a second display: the page must stay visible on this one to be "
              "captured.");
    ExpectInTheWindow(main_);
    EXPECT_EQ(ChildRect(main_, View()), before);
    EXPECT_EQ(g_state.autoDetect, saved.autoDetect);
    EXPECT_EQ(g_state.selection, saved.selection);
    EXPECT_EQ(g_state.offsetX, saved.offsetX);
    EXPECT_EQ(g_state.zoomPercent, saved.zoomPercent);
    EXPECT_EQ(g_state.eraseNext, saved.eraseNext);
    g_state.autoDetect = 0;
}
