#include "capture/view_window_win.h"

#include <cstdlib>
#include <cstring>

#include "app/settings.h"
#include "app/text.h"
#include "app/viewer_state.h"
#include "capture/capture.h"
#include "capture/detect.h"
#include "capture/status_text.h"
#include "capture/view_placement.h"
#include "resources/resource.h"

namespace {
HWND MainWindow() { return reinterpret_cast<HWND>(g_state.mainWindow); }

void StartTimer(HWND hwnd) { SetTimer(hwnd, VIEW_TIMER_ID, CaptureTimerPeriod(g_state.captureFps), nullptr); }
void StopTimer(HWND hwnd) { KillTimer(hwnd, VIEW_TIMER_ID); }

void CaptureAndRepaint(HWND hwnd, int forDisplay) {
    g_state.viewImage = CaptureBrowserArea(g_state.viewImage, forDisplay);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

int SignedX(LPARAM lParam) { return static_cast<short>(LOWORD(lParam)); }
int SignedY(LPARAM lParam) { return static_cast<short>(HIWORD(lParam)); }

// Lets the messages of other windows flow while a local mouse loop runs, and
// hands back the view's own next mouse message, if any. Returns false when the
// loop must end because the program is quitting.
bool NextViewMouseMessage(HWND hwnd, MSG* out, bool* got) {
    *got = false;
    MSG next;
    if (PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE)) {
        if (next.message == WM_QUIT) return false;
        if (next.hwnd != hwnd && next.hwnd != nullptr &&
            PeekMessageA(&next, next.hwnd, next.message, next.message, PM_REMOVE)) {
            TranslateMessage(&next);
            DispatchMessageA(&next);
        }
    }
    if (PeekMessageA(out, hwnd, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        *got = true;
    } else {
        // Nothing for the loop yet: wait briefly instead of spinning.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

class InvertPen {
public:
    explicit InvertPen(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {
        pen_ = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
        old_ = SelectObject(dc_, pen_);
        SetROP2(dc_, R2_NOT);
    }
    ~InvertPen() {
        SelectObject(dc_, old_);
        ReleaseDC(hwnd_, dc_);
        DeleteObject(pen_);
    }
    InvertPen(const InvertPen&) = delete;
    InvertPen& operator=(const InvertPen&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND hwnd_;
    HDC dc_;
    HPEN pen_;
    HGDIOBJ old_;
};

void OnCreate(HWND hwnd) {
    g_state.lastTitle[0] = '\0';
    StartTimer(hwnd);
}

void OnTimer(HWND hwnd) {
    g_state.viewImage = CaptureBrowserArea(g_state.viewImage, 1);
    InvalidateRect(hwnd, nullptr, g_state.eraseNext == 1 ? TRUE : FALSE);
    g_state.eraseNext = 0;
}

void UpdateTitle() {
    // The view paints once before start-up has recorded the main window; a
    // title then would go nowhere and still count as written.
    if (MainWindow() == nullptr) return;
    char statusFormat[256];
    char detectFormat[256];
    char modeName[256] = "";
    CopyText(statusFormat, LoadResString(IDS_STATUS_FORMAT));
    CopyText(detectFormat, LoadResString(IDS_DETECT_FORMAT));
    // Only the ten menu modes have names; the column interlace and stray values show none.
    if (g_state.stereoMode >= 0 && g_state.stereoMode <= 9) {
        CopyText(modeName, LoadResString(static_cast<unsigned>(IDS_MODE_NAME_BASE + g_state.stereoMode)));
    }
    char text[kStatusTextSize];
    FormatStatusText(g_state, statusFormat, detectFormat, modeName, text, sizeof text);
    if (std::strcmp(text, g_state.lastTitle) != 0) SetWindowTextA(MainWindow(), text);
    CopyText(g_state.lastTitle, text);
}

void OutlineDetectedArea(HDC dc, int width, int height) {
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 255, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    SetROP2(dc, R2_NOT);
    const Rect& a = g_state.detectedArea;
    MoveToEx(dc, 0, a.top, nullptr);
    LineTo(dc, width, a.top);
    MoveToEx(dc, 0, a.bottom, nullptr);
    LineTo(dc, width, a.bottom);
    MoveToEx(dc, a.left, 0, nullptr);
    LineTo(dc, a.left, height);
    MoveToEx(dc, a.right, 0, nullptr);
    LineTo(dc, a.right, height);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The picture's layout for PlacePicture: centred on `area` at the view's
// origin, which counts from the top-left corner of the monitor showing the
// view, as a passive display's rows and columns do.
PictureLayout ScreenLayout(HWND hwnd, const RECT& area, int width, int height) {
    PictureLayout layout;
    layout.mode = g_state.stereoMode;
    layout.composed = g_state.autoDetect != 1 && g_state.selection <= kSelectionSet;
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor)) {
        origin.x -= monitor.rcMonitor.left;
        origin.y -= monitor.rcMonitor.top;
    }
    layout.origin = {origin.x, origin.y};
    layout.areaWidth = area.right;
    layout.areaHeight = area.bottom;
    layout.width = width;
    layout.height = height;
    return layout;
}

void OnPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    // The title follows the state also while there is no picture (offsets that
    // leave no columns, a minimised window), so the user sees why.
    UpdateTitle();
    DibImage image = g_state.viewImage;
    if (image == nullptr) {
        EndPaint(hwnd, &paint);
        return;
    }
    const int width = GetDibWidth(image);
    const int height = GetDibHeight(image);
    RECT client = {0, 0, 0, 0};
    GetClientRect(reinterpret_cast<HWND>(g_state.browserWindow), &client);
    g_state.viewWidth = client.right;
    const Point at = PlacePicture(ScreenLayout(hwnd, client, width, height));
    SetDIBitsToDevice(dc, at.x, at.y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), GetDibBits(image),
                      reinterpret_cast<const BITMAPINFO*>(image), DIB_RGB_COLORS);
    if (g_state.autoDetect == 1) OutlineDetectedArea(dc, width, height);
    EndPaint(hwnd, &paint);
}

void OnClose(HWND hwnd) {
    StopTimer(hwnd);
    FreeDibImage(g_state.viewImage);
    g_state.viewImage = nullptr;
    DestroyWindow(hwnd);
}

void OnMouseMove(HWND hwnd, LPARAM lParam) {
    if (g_state.selection < kSelectionCrosshair) return;
    g_state.mousePos = {SignedX(lParam), SignedY(lParam)};
    InvertPen pen(hwnd);
    if (g_state.selection == kSelectionCrosshair) {
        DrawCrosshair(pen.dc(), g_state.crosshair.x, g_state.crosshair.y);
    } else {
        g_state.selection = kSelectionCrosshair;
    }
    DrawCrosshair(pen.dc(), g_state.mousePos.x, g_state.mousePos.y);
    g_state.crosshair = g_state.mousePos;
}

// The local loop of both drags: runs while the view holds the mouse capture and
// hands the view's pointer moves and the left button's release to the callers.
template <typename OnMove, typename OnRelease>
void TrackMouse(HWND hwnd, OnMove onMove, OnRelease onRelease) {
    while (GetCapture() == hwnd) {
        MSG msg;
        bool got = false;
        if (!NextViewMouseMessage(hwnd, &msg, &got)) break;
        if (!got) continue;
        if (msg.message == WM_MOUSEMOVE) {
            onMove(msg.lParam);
        } else if (msg.message == WM_LBUTTONUP) {
            onRelease();
            break;
        }
    }
}

void DragOffset(HWND hwnd, LPARAM lParam) {
    StopTimer(hwnd);
    SetCapture(hwnd);
    const int x0 = SignedX(lParam);
    const int offsetX0 = g_state.offsetX;
    TrackMouse(
        hwnd,
        [&](LPARAM move) {
            g_state.offsetX = offsetX0 + (SignedX(move) - x0);
            CaptureAndRepaint(hwnd, 1);
        },
        [&] {
            StartTimer(hwnd);
            SetFocus(hwnd);
        });
    ReleaseCapture();
}

void EndSelection(HWND hwnd) {
    const Point corner = g_state.mousePos;
    const Point end = g_state.crosshair;
    Rect area = {corner.x, corner.y, end.x, end.y};
    if (std::abs(corner.x - end.x) < MIN_SELECTION_SIZE || std::abs(corner.y - end.y) < MIN_SELECTION_SIZE) {
        g_state.selection = kSelectionNone;
    } else {
        if (corner.x > end.x) {
            area.left = end.x;
            area.right = corner.x;
        }
        if (corner.y > end.y) {
            area.top = end.y;
            area.bottom = corner.y;
        }
        g_state.selection = kSelectionSet;
    }
    g_state.captureArea = area;
    CaptureAndRepaint(hwnd, 1);
    StartTimer(hwnd);
    SetFocus(hwnd);
}

void SelectArea(HWND hwnd, LPARAM lParam) {
    SetCapture(hwnd);
    const Point press = {SignedX(lParam), SignedY(lParam)};
    g_state.crosshair = press;
    g_state.mousePos = press;
    InvertPen pen(hwnd);
    SelectObject(pen.dc(), GetStockObject(NULL_BRUSH));
    if (g_state.selection == kSelectionCrosshair) DrawCrosshair(pen.dc(), press.x, press.y);
    TrackMouse(
        hwnd,
        [&](LPARAM move) {
            DrawCrosshair(pen.dc(), g_state.crosshair.x, g_state.crosshair.y);
            g_state.crosshair = {SignedX(move), SignedY(move)};
            DrawCrosshair(pen.dc(), g_state.crosshair.x, g_state.crosshair.y);
        },
        [&] { EndSelection(hwnd); });
    ReleaseCapture();
}

void OnLButtonDown(HWND hwnd, LPARAM lParam) {
    if (SeedClick(g_state, LOWORD(lParam), HIWORD(lParam))) return;
    if (g_state.selection == kSelectionNone || g_state.selection == kSelectionSet) {
        DragOffset(hwnd, lParam);
    } else if (g_state.selection == kSelectionCrosshair || g_state.selection == kSelectionArmed) {
        SelectArea(hwnd, lParam);
    }
}

void OnDoubleClick(HWND hwnd) {
    SetFocus(hwnd);
    g_state.offsetX = 0;
    g_state.offsetY = 0;
    g_state.viewImage = CaptureBrowserArea(g_state.viewImage, 1);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void OnMouseWheel(WPARAM wParam) {
    const unsigned d = HIWORD(wParam);
    if (d < 1000) SendMessageA(MainWindow(), WM_COMMAND, IDM_ZOOM_UP, 0);
    if (d > 1000) SendMessageA(MainWindow(), WM_COMMAND, IDM_ZOOM_DOWN, 0);
}

void OnSelectArea(HWND hwnd) {
    StopTimer(hwnd);
    CaptureAndRepaint(hwnd, 0);
    g_state.selection = kSelectionArmed;
}

void OnRestartTimer(HWND hwnd) {
    StopTimer(hwnd);
    StartTimer(hwnd);
}
}  // namespace

void DrawCrosshair(HDC dc, int x, int y) {
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, CROSSHAIR_LENGTH);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, CROSSHAIR_LENGTH, y);
}

LRESULT CALLBACK ViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE: OnCreate(hwnd); break;
        case WM_TIMER: OnTimer(hwnd); break;
        case WM_PAINT: OnPaint(hwnd); return 0;
        case WM_CLOSE: OnClose(hwnd); return 0;
        case WM_MOUSEMOVE: OnMouseMove(hwnd, lParam); break;
        case WM_LBUTTONDOWN: OnLButtonDown(hwnd, lParam); break;
        case WM_LBUTTONDBLCLK: OnDoubleClick(hwnd); break;
        case WM_RBUTTONDOWN: SendMessageA(MainWindow(), WM_RBUTTONDOWN, wParam, lParam); return 0;
        case WM_MOUSEWHEEL: OnMouseWheel(wParam); break;
        case WM_VIEW_SELECTAREA: OnSelectArea(hwnd); break;
        case WM_VIEW_RESTARTTIMER: OnRestartTimer(hwnd); break;
        default: break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
