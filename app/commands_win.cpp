// WM_COMMAND of the main frame window: every command id routed to one function.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "app/main_window_win.h"
#include "app/settings.h"
#include "app/text.h"
#include "app/viewer_state.h"
#include "browser/browser_win.h"
#include "capture/detect.h"
#include "capture/view_window_win.h"
#include "favorites/dialogs_win.h"

namespace {
HWND ViewWindow() { return reinterpret_cast<HWND>(g_state.viewWindow); }

INT_PTR RunDialog(HWND owner, const char* name, DLGPROC procedure) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, procedure, 0);
}

void OnSelectMode(int id) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", SelectStereoMode(g_state, id));
    WriteSetting("StereoType", text);
}

void OnUrlJump(HWND hwnd) {
    StopDetection(g_state);
    if (RunDialog(hwnd, "SEARCH", UrlDlgProc) != 1) return;
    BrowserNavigate(g_state.requestedUrl);
    WriteSetting("URL", g_state.requestedUrl);
}

void OnSetArea() {
    StopDetection(g_state);
    BrowserNavigate(g_state.requestedUrl);
    SendMessageA(ViewWindow(), WM_VIEW_SELECTAREA, 0, 0);
}

void OnCaptureFps(HWND hwnd) {
    StopDetection(g_state);
    if (RunDialog(hwnd, "STBASE", CaptureFpsDlgProc) != 1) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", g_state.captureFps);
    WriteSetting("Capfrq", text);
    SendMessageA(ViewWindow(), WM_VIEW_RESTARTTIMER, 0, 0);
}

void OnAbout(HWND hwnd) {
    StopDetection(g_state);
    RunDialog(hwnd, "ABOUT", AboutDlgProc);
}

void OnHelp(HWND hwnd) {
    StopDetection(g_state);
    char page[256];
    CopyText(page, LoadResString(IDS_HELP_PAGE));
    ShellExecuteA(hwnd, "open", page, nullptr, nullptr, SW_SHOWNORMAL);
}

void OnClose(HWND hwnd) {
    char page[256];
    CopyText(page, LoadResString(IDS_CLOSE_PAGE));
    BrowserNavigate(page);
    g_state.eraseNext = 1;
    g_state.closing = 1;
    SetTimer(hwnd, CLOSE_TIMER_ID, CLOSE_DELAY_MS, nullptr);
}

void OnGoForward() {
    StopDetection(g_state);
    BrowserGoForward();
}

void OnGoBack() {
    StopDetection(g_state);
    BrowserGoBack();
}

void OnFavorite(HWND hwnd) {
    StopDetection(g_state);
    if (RunDialog(hwnd, "FAVORITE", FavoriteDlgProc) != 1) return;
    BrowserNavigate(g_state.requestedUrl);
    g_state.eraseNext = 1;
}

void OnNavigateRequested() {
    StopDetection(g_state);
    BrowserNavigate(g_state.requestedUrl);
}

void OnPaste(HWND hwnd) {
    if (!OpenClipboard(hwnd)) return;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (text != nullptr) {
        // The block may lack its terminator; the address is cut to requestedUrl.
        const size_t limit = GlobalSize(data) < sizeof g_state.requestedUrl ? GlobalSize(data)
                                                                           : sizeof g_state.requestedUrl;
        const size_t length = BoundedLength(text, limit);
        if (length >= 6) {
            StopDetection(g_state);
            CopyTextPart(g_state.requestedUrl, sizeof g_state.requestedUrl, text, length);
            BrowserNavigate(g_state.requestedUrl);
            g_state.eraseNext = 1;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
}

void OnCopy(HWND hwnd) {
    const size_t size = std::strlen(g_state.currentUrl) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
    if (block == nullptr) return;
    char* text = static_cast<char*>(GlobalLock(block));
    if (text != nullptr) {
        std::memcpy(text, g_state.currentUrl, size);
        GlobalUnlock(block);
    }
    if (text == nullptr || !OpenClipboard(hwnd)) {
        GlobalFree(block);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_TEXT, block) == nullptr) GlobalFree(block);
    CloseClipboard();
}

void OnIeUrl() {
    char address[256];
    GetRunningIeUrl(address, sizeof address);
    if (address[0] == '\0') return;
    StopDetection(g_state);
    BrowserNavigate(address);
    g_state.eraseNext = 1;
}
}  // namespace

void OnCommand(HWND hwnd, int id) {
    if (id >= IDM_MODE_BASE && id <= IDM_MODE_LAST) {
        OnSelectMode(id);
        return;
    }
    switch (id) {
        case IDM_OFFSET_UP:
        case IDM_OFFSET_DOWN:
        case IDM_OFFSET_LEFT:
        case IDM_OFFSET_RIGHT: StepOffset(g_state, id); break;
        case IDM_URL_JUMP: OnUrlJump(hwnd); break;
        case IDM_SET_AREA: OnSetArea(); break;
        case IDM_CAPTURE_FPS: OnCaptureFps(hwnd); break;
        case IDM_SWAP: ToggleSwapEyes(g_state); break;
        case IDM_ABOUT: OnAbout(hwnd); break;
        case IDM_HELP: OnHelp(hwnd); break;
        case IDM_CLOSE: OnClose(hwnd); break;
        case IDM_ZOOM_UP:
        case IDM_ZOOM_DOWN:
        case IDM_FIT:
        case IDM_REAL_SIZE: ZoomCommand(g_state, id); break;
        case IDM_GO_FORWARD: OnGoForward(); break;
        case IDM_GO_BACK: OnGoBack(); break;
        case IDM_DOUBLE_WIDTH: ToggleDoubleWidth(g_state); break;
        case IDM_FAVORITE: OnFavorite(hwnd); break;
        case IDM_NAVIGATE_REQUESTED: OnNavigateRequested(); break;
        case IDM_AUTO_DETECT: SwitchAutoDetect(g_state); break;
        case IDM_BROWSER_KEYS: ToggleBrowserKeys(g_state); break;
        case IDM_DOUBLE_HEIGHT: ToggleDoubleHeight(g_state); break;
        case IDM_PASTE: OnPaste(hwnd); break;
        case IDM_COPY: OnCopy(hwnd); break;
        case IDM_RESET: ResetView(g_state); break;
        case IDM_IE_URL: OnIeUrl(); break;
        default: break;  // 3002 and unknown ids do nothing
    }
}

HMENU BuildContextMenu() {
    HMENU menu = CreatePopupMenu();
    HMENU modes = LoadMenuA(GetModuleHandleA(nullptr), "TARVEN");
    char title[256];
    CopyText(title, LoadResString(IDS_STEREO_MENU));
    AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(modes), title);
    for (int id = IDM_MODE_BASE; id <= IDM_MODE_LAST; ++id) {
        if (IsMenuItemChecked(g_state, id)) CheckMenuItem(modes, static_cast<UINT>(id), MF_BYCOMMAND | MF_CHECKED);
    }
    for (const MenuItemDef& item : kContextMenuItems) {
        char text[256];
        CopyText(text, LoadResString(static_cast<unsigned>(item.stringId)));
        UINT flags = MF_STRING;
        if (IsMenuItemChecked(g_state, item.commandId)) flags |= MF_CHECKED;
        AppendMenuA(menu, flags, static_cast<UINT_PTR>(item.commandId), text);
    }
    return menu;
}

void ShowContextMenu(HWND hwnd) {
    StopDetection(g_state);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    HMENU menu = BuildContextMenu();
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    DestroyMenu(menu);  // the submenu goes with it
}
