#include "app/full_screen_win.h"

#include <utility>

#include "state/settings.h"
#include "app/startup.h"
#include "base/text.h"
#include "capture/capture_source_win.h"
#include "capture/view_placement.h"
#include "resources/resource.h"

namespace {
HWND ViewWindow() {
    return reinterpret_cast<HWND>(g_state.viewWindow);
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data) {
    auto* list = reinterpret_cast<std::pair<Rect*, int>*>(data);
    if (list->second >= kMaxMonitors) return FALSE;
    list->first[list->second++] = {rect->left, rect->top, rect->right, rect->bottom};
    return TRUE;
}

Rect ScreenRect(HWND hwnd) {
    RECT r = {0, 0, 0, 0};
    if (hwnd != nullptr) GetWindowRect(hwnd, &r);
    return {r.left, r.top, r.right, r.bottom};
}

// The screen rectangle whose pixels the capture reads: the browser host
// window, or the picked window's client area.
Rect CaptureSourceRect() {
    if (g_state.sourceWindow != nullptr) return CurrentSourceScreenRect();
    return ScreenRect(reinterpret_cast<HWND>(g_state.browserWindow));
}

void SayNeedsSecondDisplay(HWND mainWindow) {
    char text[256];
    CopyText(text, LoadResString(IDS_FULL_SCREEN_ONE_MONITOR));
    MessageBoxA(mainWindow, text, LoadResString(IDS_FULL_SCREEN_CAPTION),
                MB_OK | MB_ICONINFORMATION);
}
}  // namespace

int ListMonitors(Rect (&monitors)[kMaxMonitors]) {
    std::pair<Rect*, int> list(monitors, 0);
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&list));
    return list.second;
}

void EnterFullScreen(HWND mainWindow, const Rect& monitor) {
    HWND view = ViewWindow();
    g_state.fullScreen = 1;
    g_state.fullScreenMonitor = monitor;
    g_state.eraseNext = 1;
    // A window without a parent must not keep WS_CHILD; the owner keeps it
    // above the main window and out of the taskbar.
    SetParent(view, nullptr);
    SetWindowLongPtrA(view, GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowLongPtrA(view, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(mainWindow));
    SetWindowPos(view, HWND_TOPMOST, monitor.left, monitor.top, RectWidth(monitor),
                 RectHeight(monitor), SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(view);
    SetFocus(view);
    InvalidateRect(view, nullptr, TRUE);
}

void LeaveFullScreen(HWND mainWindow) {
    HWND view = ViewWindow();
    g_state.fullScreen = 0;
    g_state.eraseNext = 1;
    // Without its owner first: Wine leaves an owned window topmost.
    SetWindowLongPtrA(view, GWLP_HWNDPARENT, 0);
    SetWindowPos(view, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // WS_CHILD before SetParent, so that the view becomes a child again.
    SetWindowLongPtrA(view, GWL_STYLE, WS_CHILD | WS_VISIBLE);
    SetParent(view, mainWindow);
    RECT client = {0, 0, 0, 0};
    GetClientRect(mainWindow, &client);
    const Rect upper = SplitClientArea(client.right, client.bottom).view;
    SetWindowPos(view, HWND_TOP, upper.left, upper.top, upper.right, upper.bottom,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    SetForegroundWindow(mainWindow);
    SetFocus(view);
    InvalidateRect(view, nullptr, TRUE);
}

void ToggleFullScreen(HWND mainWindow) {
    if (g_state.fullScreen == 1) {
        LeaveFullScreen(mainWindow);
        return;
    }
    Rect monitors[kMaxMonitors];
    const int count = ListMonitors(monitors);
    const int chosen =
        ChooseFullScreenMonitor(monitors, count, ScreenRect(mainWindow), CaptureSourceRect());
    if (chosen < 0) {
        SayNeedsSecondDisplay(mainWindow);
        return;
    }
    EnterFullScreen(mainWindow, monitors[chosen]);
}

void CheckFullScreenMonitor(HWND mainWindow) {
    if (g_state.fullScreen != 1) return;
    Rect monitors[kMaxMonitors];
    const int count = ListMonitors(monitors);
    if (!HasMonitor(monitors, count, g_state.fullScreenMonitor)) LeaveFullScreen(mainWindow);
}
