#include "capture/capture_source_win.h"

#include "state/settings.h"
#include "base/text.h"
#include "capture/capture_source.h"
#include "resources/resource.h"

namespace {
HHOOK g_mouseHook = nullptr;
HHOOK g_keyboardHook = nullptr;
HWND g_notify = nullptr;
// The picking click's button-up is swallowed too, so that the picked window
// sees neither half of the click.
bool g_swallowUp = false;

void Unhook(HHOOK* hook) {
    if (*hook != nullptr) UnhookWindowsHookEx(*hook);
    *hook = nullptr;
}

void RepaintView() {
    HWND view = reinterpret_cast<HWND>(g_state.viewWindow);
    if (view != nullptr) InvalidateRect(view, nullptr, TRUE);
}

LRESULT CALLBACK PickMouseProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION) {
        const MSLLHOOKSTRUCT* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        if (wParam == WM_LBUTTONDOWN && g_state.picking == 1 && !g_swallowUp) {
            g_swallowUp = true;
            PostMessageA(g_notify, WM_SOURCE_PICKED, static_cast<WPARAM>(info->pt.x),
                         static_cast<LPARAM>(info->pt.y));
            return 1;
        }
        if (wParam == WM_LBUTTONUP && g_swallowUp) {
            g_swallowUp = false;
            if (g_state.picking == 0) Unhook(&g_mouseHook);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PickKeyboardProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == WM_KEYDOWN && g_state.picking == 1 &&
        reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam)->vkCode == VK_ESCAPE) {
        PostMessageA(g_notify, WM_SOURCE_PICK_CANCEL, 0, 0);
        return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void EndPick() {
    g_state.picking = 0;
    Unhook(&g_keyboardHook);
    // The mouse hook stays until the picking click's button-up has passed.
    if (!g_swallowUp) Unhook(&g_mouseHook);
    RepaintView();
}

SourceWindowReading ReadSourceWindow(HWND window) {
    SourceWindowReading reading;
    reading.exists = IsWindow(window) != FALSE;
    if (!reading.exists) return reading;
    reading.minimised = IsIconic(window) != FALSE;
    RECT client = {0, 0, 0, 0};
    POINT origin = {0, 0};
    GetClientRect(window, &client);
    ClientToScreen(window, &origin);
    reading.clientOrigin = Point{origin.x, origin.y};
    reading.clientWidth = client.right;
    reading.clientHeight = client.bottom;
    return reading;
}

void ReadSourceTitle(HWND window) {
    char title[sizeof g_state.sourceTitle] = "";
    GetWindowTextA(window, title, sizeof title);
    char minimisedFormat[256];
    char untitled[256];
    CopyText(minimisedFormat, LoadResString(IDS_SOURCE_MINIMIZED));
    CopyText(untitled, LoadResString(IDS_SOURCE_UNTITLED));
    FormatSourceName(title, g_state.sourceMinimised == 1, minimisedFormat, untitled,
                     g_state.sourceTitle, sizeof g_state.sourceTitle);
}
}  // namespace

bool StartWindowPick(HWND notify) {
    if (g_state.picking == 1) return true;
    HINSTANCE instance = GetModuleHandleA(nullptr);
    if (g_mouseHook == nullptr)
        g_mouseHook = SetWindowsHookExA(WH_MOUSE_LL, PickMouseProc, instance, 0);
    if (g_keyboardHook == nullptr)
        g_keyboardHook = SetWindowsHookExA(WH_KEYBOARD_LL, PickKeyboardProc, instance, 0);
    if (g_mouseHook == nullptr) {
        Unhook(&g_keyboardHook);
        return false;
    }
    g_notify = notify;
    // A button-up that an earlier pick waited for and never saw must not keep
    // this pick's click from being taken.
    g_swallowUp = false;
    g_state.picking = 1;
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    RepaintView();
    return true;
}

void CancelWindowPick() {
    if (g_state.picking == 1) EndPick();
}

int FinishWindowPick(POINT point) {
    if (g_state.picking != 1) return static_cast<int>(PickVerdict::kNothing);
    EndPick();
    HWND hit = WindowFromPoint(point);
    HWND root = hit != nullptr ? GetAncestor(hit, GA_ROOT) : nullptr;
    DWORD process = 0;
    if (root != nullptr) GetWindowThreadProcessId(root, &process);
    const bool desktop =
        root == GetDesktopWindow() || (root != nullptr && root == GetShellWindow());
    const PickVerdict verdict = JudgePick(root != nullptr, desktop, process, GetCurrentProcessId());
    if (verdict == PickVerdict::kAccept) {
        SetCaptureSource(g_state, reinterpret_cast<HWND__*>(root));
        RefreshCaptureSource();
    } else {
        MessageBeep(MB_ICONWARNING);
    }
    return static_cast<int>(verdict);
}

void RefreshCaptureSource() {
    HWND window = reinterpret_cast<HWND>(g_state.sourceWindow);
    if (window == nullptr) {
        // The host window has no border: its window origin is its client origin.
        RECT host = {0, 0, 0, 0};
        GetWindowRect(reinterpret_cast<HWND>(g_state.browserWindow), &host);
        g_state.sourceOrigin = Point{host.left, host.top};
        return;
    }
    ApplySourceReading(g_state, ReadSourceWindow(window));
    if (g_state.sourceWindow != nullptr) ReadSourceTitle(window);
}

Rect CurrentSourceScreenRect() {
    RefreshCaptureSource();
    return SourceScreenRect(g_state);
}
