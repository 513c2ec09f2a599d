#include "capture/view_window_win.h"

#include <cstring>
#include <utility>

#include "state/settings.h"
#include "base/text.h"
#include "state/viewer_state.h"
#include "capture/capture.h"
#include "detect/detect.h"
#include "capture/status_text.h"
#include "capture/view_gestures.h"
#include "capture/view_placement.h"
#include "resources/resource.h"

namespace {
HWND MainWindow() {
    return reinterpret_cast<HWND>(g_state.mainWindow);
}

bool g_timerSet = false;

void StartTimer(HWND hwnd) {
    SetTimer(hwnd, VIEW_TIMER_ID, CaptureTimerPeriod(g_state.captureFps), nullptr);
    g_timerSet = true;
}
void StopTimer(HWND hwnd) {
    KillTimer(hwnd, VIEW_TIMER_ID);
    g_timerSet = false;
}

void CaptureAndRepaint(HWND hwnd, int forDisplay) {
    g_state.viewImage = CaptureBrowserArea(std::move(g_state.viewImage), forDisplay);
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

int SignedX(LPARAM lParam) {
    return static_cast<short>(LOWORD(lParam));
}
int SignedY(LPARAM lParam) {
    return static_cast<short>(HIWORD(lParam));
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
    g_state.viewImage = CaptureBrowserArea(std::move(g_state.viewImage), 1);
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
        CopyText(modeName,
                 LoadResString(static_cast<unsigned>(IDS_MODE_NAME_BASE + g_state.stereoMode)));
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
    const Rect& a = g_state.detection.detectedArea;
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

// While a pick is armed, a line at the top of the view says what to do.
void DrawPickHint(HDC dc) {
    char hint[256];
    CopyText(hint, LoadResString(IDS_PICK_HINT));
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    TextOutA(dc, 8, 8, hint, lstrlenA(hint));
}

void OnPaint(HWND hwnd) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(hwnd, &paint);
    // The title follows the state also while there is no picture (offsets that
    // leave no columns, a minimised window), so the user sees why.
    UpdateTitle();
    DibImage image = g_state.viewImage.get();
    if (image == nullptr) {
        if (g_state.picking == 1) DrawPickHint(dc);
        EndPaint(hwnd, &paint);
        return;
    }
    const int width = GetDibWidth(image);
    const int height = GetDibHeight(image);
    RECT client = {0, 0, 0, 0};
    GetClientRect(reinterpret_cast<HWND>(g_state.browserWindow), &client);
    g_state.viewWidth = client.right;
    // Full screen, the picture is centred on the monitor the view covers.
    if (g_state.fullScreen == 1) GetClientRect(hwnd, &client);
    const Point at = PlacePicture(ScreenLayout(hwnd, client, width, height));
    SetDIBitsToDevice(dc, at.x, at.y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0,
                      0, static_cast<UINT>(height), GetDibBits(image),
                      reinterpret_cast<const BITMAPINFO*>(image), DIB_RGB_COLORS);
    if (g_state.autoDetect == 1) OutlineDetectedArea(dc, width, height);
    if (g_state.picking == 1) DrawPickHint(dc);
    EndPaint(hwnd, &paint);
}

void OnClose(HWND hwnd) {
    // A gesture ends while the view still lives: the capture change it causes
    // must not restart the timer of a window that is going.
    if (GetCapture() == hwnd) ReleaseCapture();
    StopTimer(hwnd);
    g_state.viewImage.reset();
    DestroyWindow(hwnd);
}

// The timer runs exactly while the state says so; a view that comes back to
// life shows the live picture at once rather than at the next tick.
void SyncTimer(HWND hwnd) {
    const bool wanted = CaptureTimerRuns(GestureStateOf(g_state));
    if (wanted == g_timerSet) return;
    if (!wanted) {
        StopTimer(hwnd);
        return;
    }
    StartTimer(hwnd);
    CaptureAndRepaint(hwnd, 1);
}

void DrawCrosshairs(HWND hwnd, const GestureEffects& effects) {
    if (effects.crosshairCount == 0) return;
    InvertPen pen(hwnd);
    for (int i = 0; i < effects.crosshairCount; ++i) {
        DrawCrosshair(pen.dc(), effects.crosshairs[i].x, effects.crosshairs[i].y);
    }
}

// The state is stored before the effects run: releasing the capture sends
// WM_CAPTURECHANGED back here, which must find the gesture over.
void ApplyGestureEffects(HWND hwnd, const GestureEffects& effects) {
    if (effects.seed)
        SeedClick(g_state.detection, g_state.autoDetect, effects.seedAt.x, effects.seedAt.y);
    if (effects.takeCapture) SetCapture(hwnd);
    if (effects.releaseCapture && GetCapture() == hwnd) ReleaseCapture();
    DrawCrosshairs(hwnd, effects);
    if (effects.frame == GestureFrame::kLive) CaptureAndRepaint(hwnd, 1);
    if (effects.frame == GestureFrame::kWhole) CaptureAndRepaint(hwnd, 0);
    if (effects.focus) SetFocus(hwnd);
}

void OnGesture(HWND hwnd, GestureEvent event, LPARAM lParam) {
    GestureInput input;
    input.event = event;
    input.at = {SignedX(lParam), SignedY(lParam)};
    input.awaitingSeed = g_state.autoDetect == 1 && g_state.detection.detectPhase == 1;
    const GestureStep step = StepGesture(GestureStateOf(g_state), input);
    StoreGestureState(g_state, step.state);
    ApplyGestureEffects(hwnd, step.effects);
    SyncTimer(hwnd);
}

void OnCaptureChanged(HWND hwnd, LPARAM lParam) {
    if (reinterpret_cast<HWND>(lParam) != hwnd) OnGesture(hwnd, GestureEvent::kCaptureLost, 0);
}

void OnDoubleClick(HWND hwnd) {
    SetFocus(hwnd);
    g_state.offsetX = 0;
    g_state.offsetY = 0;
    g_state.viewImage = CaptureBrowserArea(std::move(g_state.viewImage), 1);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void OnMouseWheel(WPARAM wParam) {
    const unsigned d = HIWORD(wParam);
    if (d < 1000) SendMessageA(MainWindow(), WM_COMMAND, IDM_ZOOM_UP, 0);
    if (d > 1000) SendMessageA(MainWindow(), WM_COMMAND, IDM_ZOOM_DOWN, 0);
}

// The crosshair while a pick is armed.
bool OnSetCursor() {
    if (g_state.picking != 1) return false;
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    return true;
}

// A new frequency for a running timer; a stopped one stays stopped.
void OnRestartTimer(HWND hwnd) {
    if (!g_timerSet) return;
    StopTimer(hwnd);
    StartTimer(hwnd);
}
}  // namespace

bool CaptureTimerIsSet() {
    return g_timerSet;
}

void DrawCrosshair(HDC dc, int x, int y) {
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, CROSSHAIR_LENGTH);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, CROSSHAIR_LENGTH, y);
}

LRESULT CALLBACK ViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(hwnd);
            break;
        case WM_TIMER:
            OnTimer(hwnd);
            break;
        case WM_PAINT:
            OnPaint(hwnd);
            return 0;
        case WM_CLOSE:
            OnClose(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            OnGesture(hwnd, GestureEvent::kMove, lParam);
            break;
        case WM_LBUTTONDOWN:
            OnGesture(hwnd, GestureEvent::kButtonDown, lParam);
            break;
        case WM_LBUTTONUP:
            OnGesture(hwnd, GestureEvent::kButtonUp, lParam);
            break;
        case WM_CAPTURECHANGED:
            OnCaptureChanged(hwnd, lParam);
            break;
        case WM_LBUTTONDBLCLK:
            OnDoubleClick(hwnd);
            break;
        case WM_RBUTTONDOWN:
            SendMessageA(MainWindow(), WM_RBUTTONDOWN, wParam, lParam);
            return 0;
        case WM_MOUSEWHEEL:
            OnMouseWheel(wParam);
            break;
        case WM_SETCURSOR:
            if (OnSetCursor()) return TRUE;
            break;
        case WM_VIEW_SELECTAREA:
            OnGesture(hwnd, GestureEvent::kSelectArea, 0);
            break;
        case WM_VIEW_STATECHANGED:
            OnGesture(hwnd, GestureEvent::kStateChanged, 0);
            break;
        case WM_VIEW_RESTARTTIMER:
            OnRestartTimer(hwnd);
            break;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
