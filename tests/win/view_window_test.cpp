// The view window in the test process: capture on every tick, the title, the
// wheel, the minimised browser area, no leak over thousands of captures, and
// the gestures with the capture timer they decide.
#include <windows.h>
#include <psapi.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/dib_alloc.h"
#include "capture/view_window_win.h"
#include "main_window_fixture.h"
#include "resources/resource.h"

namespace {
HWND View() {
    return reinterpret_cast<HWND>(g_state.viewWindow);
}

void Tick(int count = 1) {
    for (int i = 0; i < count; ++i) SendMessageA(View(), WM_TIMER, VIEW_TIMER_ID, 0);
}

void Paint() {
    InvalidateRect(View(), nullptr, FALSE);
    UpdateWindow(View());
}

int g_setTextCount = 0;
WNDPROC g_mainProc = nullptr;

LRESULT CALLBACK CountSetText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) ++g_setTextCount;
    return CallWindowProcA(g_mainProc, hwnd, message, wParam, lParam);
}

// How far the GDI handle table is in use: the highest slot among a batch of
// fresh objects. Freed slots are reused first, so a batch larger than the free
// list reaches the top of the table, which only climbs while objects pile up.
// GetGuiResources gives the count itself on Windows but answers 0 under Wine,
// so both are checked.
unsigned GdiHighWater() {
    HPEN probes[64];
    unsigned highest = 0;
    for (HPEN& probe : probes) {
        probe = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
        const unsigned slot = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(probe) & 0xFFFF);
        if (slot > highest) highest = slot;
    }
    for (HPEN probe : probes) DeleteObject(probe);
    return highest;
}

SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return counters.PrivateUsage;
}
}  // namespace

class ViewWindowTest : public MainWindowTest {
   protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(CreateMain(), nullptr);
        SendMessageA(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    }
};

TEST_F(ViewWindowTest, EveryTickComposesTheBrowserArea) {
    g_state.stereoMode = 0;
    Tick();
    ASSERT_NE(g_state.viewImage, nullptr);
    EXPECT_EQ(GetDibWidth(g_state.viewImage), 640);  // side by side: both halves
    EXPECT_EQ(GetDibHeight(g_state.viewImage), 240);
    g_state.stereoMode = 3;
    Tick();
    EXPECT_EQ(GetDibWidth(g_state.viewImage), 320);  // an anaglyph is one half wide
    EXPECT_EQ(g_state.eraseNext, 0);                 // consumed by the tick
    Paint();
    EXPECT_EQ(g_state.viewWidth, 640);
    char title[512];
    GetWindowTextA(main_, title, sizeof title);
    EXPECT_NE(std::strstr(title, "(dx=0,dy=0,Color Anaglyph,zoom=100,rev=0)"), nullptr) << title;
}

TEST_F(ViewWindowTest, TitleIsSetOnlyWhenItChanges) {
    g_mainProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountSetText)));
    Tick();
    Paint();
    const int afterFirst = g_setTextCount;
    Paint();
    Tick();
    Paint();
    EXPECT_EQ(g_setTextCount, afterFirst);
    g_state.offsetX = 4;
    Tick();
    Paint();
    EXPECT_EQ(g_setTextCount, afterFirst + 1);
    SetWindowLongPtrA(main_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
}

TEST_F(ViewWindowTest, LongAddressIsBoundedToTheStatusBuffer) {
    std::memset(g_state.currentUrl, 'a', sizeof g_state.currentUrl - 1);
    g_state.currentUrl[sizeof g_state.currentUrl - 1] = '\0';
    Tick();
    Paint();
    EXPECT_EQ(std::strlen(g_state.lastTitle), sizeof g_state.lastTitle - 1);
    char title[1024];
    EXPECT_EQ(GetWindowTextA(main_, title, sizeof title), 255);
}

TEST_F(ViewWindowTest, MinimisedBrowserAreaGivesNoFrameAndRecovers) {
    Tick();
    ASSERT_NE(g_state.viewImage, nullptr);
    SendMessageA(main_, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
    EXPECT_EQ(g_state.browserArea.right, 0);
    g_state.offsetX = 9;
    Tick();
    EXPECT_EQ(g_state.viewImage, nullptr);
    Paint();  // a view of no size: nothing to paint
    SendMessageA(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
    Tick();
    EXPECT_NE(g_state.viewImage, nullptr);
    Paint();
    char after[512];
    GetWindowTextA(main_, after, sizeof after);
    const std::string shown = "(dx=" + std::to_string(g_state.offsetX) + ",";
    EXPECT_NE(g_state.offsetX, 0);  // kept through the minimise, rescaled by the restore
    EXPECT_NE(std::strstr(after, shown.c_str()), nullptr) << after;
}

TEST_F(ViewWindowTest, OffsetsThatLeaveNoPictureStillShowInTheTitle) {
    g_state.offsetX = 400;  // more than half of the 640-pixel frame
    Tick();
    EXPECT_EQ(g_state.viewImage, nullptr);
    Paint();
    char title[512];
    GetWindowTextA(main_, title, sizeof title);
    EXPECT_NE(std::strstr(title, "(dx=400,dy=0,"), nullptr) << title;
}

TEST_F(ViewWindowTest, WheelZoomsThroughTheMainWindow) {
    struct Case {
        short delta;
        int from;
        int to;
    };
    const Case cases[] = {{120, 50, 55}, {-120, 100, 90}, {1000, 50, 50}, {240, 9, 10}};
    for (const Case& c : cases) {
        g_state.zoomPercent = c.from;
        SendMessageA(View(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(c.delta)), 0);
        EXPECT_EQ(g_state.zoomPercent, c.to) << c.delta;
    }
}

TEST_F(ViewWindowTest, SelectAreaShowsTheWholeBrowserAreaAndArms) {
    g_state.stereoMode = 3;
    g_state.selection = kSelectionSet;
    g_state.captureArea = {10, 10, 110, 60};
    SendMessageA(View(), WM_VIEW_SELECTAREA, 0, 0);
    EXPECT_EQ(g_state.selection, kSelectionArmed);
    ASSERT_NE(g_state.viewImage, nullptr);
    EXPECT_EQ(GetDibWidth(g_state.viewImage), 640);  // uncomposed, whole area
    EXPECT_EQ(GetDibHeight(g_state.viewImage), 240);
}

TEST_F(ViewWindowTest, ZeroFrequencyNeverStopsTheTimer) {
    g_state.captureFps = 0;
    SendMessageA(View(), WM_VIEW_RESTARTTIMER, 0, 0);
    g_state.viewImage.reset();
    PumpMessages(1200);  // a period of 1000 ms: at least one tick
    EXPECT_NE(g_state.viewImage, nullptr);
}

TEST_F(ViewWindowTest, ThousandsOfCapturesLeakNothing) {
    g_state.zoomPercent = 150;  // the compose chain with an intermediate image
    Tick(100);
    const DWORD gdiAfterHundred = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD userAfterHundred = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const long blocksAfterHundred = LiveDibBlocks();
    const unsigned slotAfterHundred = GdiHighWater();
    const SIZE_T bytesAfterHundred = PrivateBytes();
    Tick(3000);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdiAfterHundred);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userAfterHundred);
    EXPECT_LT(GdiHighWater(), slotAfterHundred + 50) << slotAfterHundred;
    EXPECT_EQ(LiveDibBlocks(), blocksAfterHundred);
    EXPECT_EQ(LiveDibBlocks(), 1);  // viewImage alone
    // 3000 leaked frames of 960 x 240 would be over 2 GB; allow the heap some slack.
    EXPECT_LT(PrivateBytes(), bytesAfterHundred + 8 * 1024 * 1024);
}

// The gestures on the real view: its own messages, the commands and the resize
// that reach it through the main window, and another window taking the mouse.
TEST_F(ViewWindowTest, GesturesDecideTheCaptureTimer) {
    HWND other = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main_,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    constexpr UINT kOtherTakesTheMouse = 0;
    struct Step {
        UINT message;  // to the view; WM_COMMAND and WM_SIZE to the main window
        int x = 0;     // the command id for WM_COMMAND
        int y = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int selection;
        int offsetX;
        bool timer;
        HWND capture;
    };
    HWND view = View();
    const Case cases[] = {
        {"drag under way",
         {{WM_LBUTTONDOWN, 100, 50}, {WM_MOUSEMOVE, 120, 60}},
         kSelectionNone,
         20,
         false,
         view},
        {"drag released",
         {{WM_LBUTTONDOWN, 100, 50}, {WM_MOUSEMOVE, 120, 60}, {WM_LBUTTONUP, 120, 60}},
         kSelectionNone,
         20,
         true,
         nullptr},
        {"drag loses the mouse",
         {{WM_LBUTTONDOWN, 100, 50},
          {WM_MOUSEMOVE, 90, 60},
          {kOtherTakesTheMouse},
          {WM_MOUSEMOVE, 150, 60}},
         kSelectionNone,
         -10,
         true,
         other},
        {"T", {{WM_COMMAND, IDM_SET_AREA}}, kSelectionArmed, 0, false, nullptr},
        {"T then Escape",
         {{WM_COMMAND, IDM_SET_AREA}, {WM_COMMAND, IDM_RESET}},
         kSelectionNone,
         0,
         true,
         nullptr},
        {"T then a new capture frequency",
         {{WM_COMMAND, IDM_SET_AREA}, {WM_VIEW_RESTARTTIMER}},
         kSelectionArmed,
         0,
         false,
         nullptr},
        {"T then a resize",
         {{WM_COMMAND, IDM_SET_AREA}, {WM_SIZE}},
         kSelectionNone,
         0,
         true,
         nullptr},
        {"selection under way",
         {{WM_COMMAND, IDM_SET_AREA}, {WM_LBUTTONDOWN, 100, 50}, {WM_MOUSEMOVE, 300, 200}},
         kSelectionArmed,
         0,
         false,
         view},
        {"selection released",
         {{WM_COMMAND, IDM_SET_AREA},
          {WM_LBUTTONDOWN, 100, 50},
          {WM_MOUSEMOVE, 300, 200},
          {WM_LBUTTONUP, 300, 200}},
         kSelectionSet,
         0,
         true,
         nullptr},
        {"selection loses the mouse",
         {{WM_COMMAND, IDM_SET_AREA},
          {WM_LBUTTONDOWN, 100, 50},
          {WM_MOUSEMOVE, 300, 200},
          {kOtherTakesTheMouse}},
         kSelectionNone,
         0,
         true,
         other},
        {"Escape while selecting",
         {{WM_COMMAND, IDM_SET_AREA},
          {WM_LBUTTONDOWN, 100, 50},
          {WM_MOUSEMOVE, 300, 200},
          {WM_COMMAND, IDM_RESET}},
         kSelectionNone,
         0,
         true,
         nullptr},
        {"resize while selecting",
         {{WM_COMMAND, IDM_SET_AREA},
          {WM_LBUTTONDOWN, 100, 50},
          {WM_MOUSEMOVE, 300, 200},
          {WM_SIZE}},
         kSelectionNone,
         0,
         true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReleaseCapture();
        g_state.selection = kSelectionNone;
        g_state.offsetX = 0;
        SendMessageA(view, WM_VIEW_STATECHANGED, 0, 0);
        ASSERT_TRUE(CaptureTimerIsSet());
        for (const Step& s : c.steps) {
            if (s.message == kOtherTakesTheMouse) {
                SetCapture(other);
            } else if (s.message == WM_COMMAND) {
                SendMessageA(main_, WM_COMMAND, static_cast<WPARAM>(s.x), 0);
            } else if (s.message == WM_SIZE) {
                SendMessageA(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
            } else {
                SendMessageA(view, s.message, s.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                             MAKELPARAM(s.x, s.y));
            }
        }
        EXPECT_EQ(g_state.selection, c.selection);
        EXPECT_EQ(g_state.offsetX, c.offsetX);
        EXPECT_EQ(CaptureTimerIsSet(), c.timer);
        EXPECT_EQ(GetCapture(), c.capture);
    }
    ReleaseCapture();
    DestroyWindow(other);
}

// Escape after T shows the composed live picture at once, not the still image
// of the whole browser area until a later tick or click.
TEST_F(ViewWindowTest, EscapeAfterSetCaptureAreaResumesTheLivePictureAtOnce) {
    g_state.stereoMode = 3;
    SendMessageA(main_, WM_COMMAND, IDM_SET_AREA, 0);
    ASSERT_NE(g_state.viewImage, nullptr);
    EXPECT_EQ(GetDibWidth(g_state.viewImage), 640);  // the whole area, uncomposed
    SendMessageA(main_, WM_COMMAND, IDM_RESET, 0);
    ASSERT_NE(g_state.viewImage, nullptr);
    EXPECT_EQ(GetDibWidth(g_state.viewImage), 320);  // composed: an anaglyph is one half wide
    EXPECT_EQ(GetDibHeight(g_state.viewImage), 240);
}
