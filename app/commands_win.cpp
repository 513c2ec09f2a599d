// WM_COMMAND of the main frame window: the command table, one row per command
// with its keys, its menu item and its handler, and the context menu built from it.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "app/command_table.h"
#include "app/commands.h"
#include "app/full_screen_win.h"
#include "app/main_window_win.h"
#include "app/save_picture_win.h"
#include "state/settings.h"
#include "base/text.h"
#include "state/viewer_state.h"
#include "browser/browser_win.h"
#include "capture/capture_source.h"
#include "capture/capture_source_win.h"
#include "detect/detect.h"
#include "capture/view_window_win.h"
#include "favorites/dialogs_win.h"

namespace {
HWND ViewWindow() {
    return reinterpret_cast<HWND>(g_state.viewWindow);
}

INT_PTR RunDialog(HWND owner, const char* name, DLGPROC procedure) {
    return DialogBoxParamA(GetModuleHandleA(nullptr), name, owner, procedure, 0);
}

void OnSelectMode(HWND, int id) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", SelectStereoMode(g_state, id));
    WriteSetting("StereoType", text);
}

void OnUrlJump(HWND hwnd, int) {
    StopDetection(g_state);
    if (RunDialog(hwnd, "SEARCH", UrlDlgProc) != 1) return;
    BrowserNavigate(g_state.requestedUrl);
    WriteSetting("URL", g_state.requestedUrl);
}

void OnSetArea(HWND, int) {
    StopDetection(g_state);
    BrowserNavigate(g_state.requestedUrl);
    SendMessageA(ViewWindow(), WM_VIEW_SELECTAREA, 0, 0);
}

void OnCaptureFps(HWND hwnd, int) {
    StopDetection(g_state);
    if (RunDialog(hwnd, "STBASE", CaptureFpsDlgProc) != 1) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", g_state.captureFps);
    WriteSetting("Capfrq", text);
    SendMessageA(ViewWindow(), WM_VIEW_RESTARTTIMER, 0, 0);
}

void OnAbout(HWND hwnd, int) {
    StopDetection(g_state);
    RunDialog(hwnd, "ABOUT", AboutDlgProc);
}

void OnHelp(HWND hwnd, int) {
    StopDetection(g_state);
    char page[256];
    CopyText(page, LoadResString(IDS_HELP_PAGE));
    ShellExecuteA(hwnd, "open", page, nullptr, nullptr, SW_SHOWNORMAL);
}

void OnClose(HWND hwnd, int) {
    char page[256];
    CopyText(page, LoadResString(IDS_CLOSE_PAGE));
    BrowserNavigate(page);
    g_state.eraseNext = 1;
    g_state.closing = 1;
    SetTimer(hwnd, CLOSE_TIMER_ID, CLOSE_DELAY_MS, nullptr);
}

void OnGoForward(HWND, int) {
    StopDetection(g_state);
    BrowserGoForward();
}

void OnGoBack(HWND, int) {
    StopDetection(g_state);
    BrowserGoBack();
}

void OnFavorite(HWND hwnd, int) {
    StopDetection(g_state);
    if (RunDialog(hwnd, "FAVORITE", FavoriteDlgProc) != 1) return;
    BrowserNavigate(g_state.requestedUrl);
    g_state.eraseNext = 1;
}

void OnNavigateRequested(HWND, int) {
    StopDetection(g_state);
    BrowserNavigate(g_state.requestedUrl);
}

void OnPaste(HWND hwnd, int) {
    if (!OpenClipboard(hwnd)) return;
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (text != nullptr) {
        // The block may lack its terminator; the address is cut to requestedUrl.
        const size_t limit = GlobalSize(data) < sizeof g_state.requestedUrl
                                 ? GlobalSize(data)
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

void OnCopy(HWND hwnd, int) {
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

// Key G: arms a pick of another window as the source, cancels an armed one,
// or goes back to the browser.
void OnPickSource(HWND hwnd, int) {
    switch (SourceKeyActionFor(g_state)) {
        case SourceKeyAction::kCancelPick:
            CancelWindowPick();
            break;
        case SourceKeyAction::kReturnToBrowser:
            SetCaptureSource(g_state, nullptr);
            break;
        case SourceKeyAction::kArmPick:
            StopDetection(g_state);
            StartWindowPick(hwnd);
            break;
    }
}

void OnBrowserSource(HWND, int) {
    CancelWindowPick();
    if (g_state.sourceWindow != nullptr) SetCaptureSource(g_state, nullptr);
}

void OnIeUrl(HWND, int) {
    char address[256];
    GetRunningIeUrl(address, sizeof address);
    if (address[0] == '\0') return;
    StopDetection(g_state);
    BrowserNavigate(address);
    g_state.eraseNext = 1;
}

// The commands that only change the viewer state.
void OnStepOffset(HWND, int id) {
    StepOffset(g_state, id);
}
void OnZoom(HWND, int id) {
    ZoomCommand(g_state, id);
}
void OnSwap(HWND, int) {
    ToggleSwapEyes(g_state);
}
void OnDoubleWidth(HWND, int) {
    ToggleDoubleWidth(g_state);
}
void OnDoubleHeight(HWND, int) {
    ToggleDoubleHeight(g_state);
}
void OnAutoDetect(HWND, int) {
    AutoDetectCommand(g_state);
}
void OnBrowserKeys(HWND, int) {
    ToggleBrowserKeys(g_state);
}
// Escape ends an armed pick (when the keyboard hook did not see it), then
// leaves full screen; only in the window does it reset the view.
void OnReset(HWND hwnd, int) {
    if (g_state.picking == 1) {
        CancelWindowPick();
        return;
    }
    if (g_state.fullScreen == 1) {
        LeaveFullScreen(hwnd);
        return;
    }
    ResetView(g_state);
}
void OnFullScreen(HWND hwnd, int) {
    ToggleFullScreen(hwnd);
}
void OnSave(HWND hwnd, int) {
    OnSavePicture(hwnd);
}

constexpr MenuPlace kStereo = MenuPlace::kStereo;
constexpr MenuPlace kContext = MenuPlace::kContext;
constexpr MenuPlace kNoMenu = MenuPlace::kNone;
constexpr MenuCheck kNever = {};
constexpr MenuCheck Mode(int32_t mode) {
    return {&ViewerState::stereoMode, mode};
}
constexpr MenuCheck kSwapped = {&ViewerState::swapEyes, 1};
constexpr MenuCheck kWide = {&ViewerState::doubleWidth, 1};
constexpr MenuCheck kTall = {&ViewerState::doubleHeight, 1};
constexpr MenuCheck kFull = {&ViewerState::fullScreen, 1};
constexpr CommandKey Key(int vk, int modifiers = 0) {
    return {vk, modifiers};
}
constexpr CommandKey kNoKey = {};

// Columns: id, keys, menu, menu text (string id), the state that checks the
// item, handler. The stereo submenu's rows come first, then the context menu's
// in menu order, then the rest. Ids without a row do nothing.
// clang-format off
constexpr CommandDef kCommands[] = {
    {IDM_MODE_0,             {Key('0'), Key(kVkNumpad0 + 0)}, kStereo,  0,                      Mode(0),  OnSelectMode},
    {IDM_MODE_1,             {Key('1'), Key(kVkNumpad0 + 1)}, kStereo,  0,                      Mode(1),  OnSelectMode},
    {IDM_MODE_2,             {Key('2'), Key(kVkNumpad0 + 2)}, kStereo,  0,                      Mode(2),  OnSelectMode},
    {IDM_MODE_3,             {Key('3'), Key(kVkNumpad0 + 3)}, kStereo,  0,                      Mode(3),  OnSelectMode},
    {IDM_MODE_4,             {Key('4'), Key(kVkNumpad0 + 4)}, kStereo,  0,                      Mode(4),  OnSelectMode},
    {IDM_MODE_5,             {Key('5'), Key(kVkNumpad0 + 5)}, kStereo,  0,                      Mode(5),  OnSelectMode},
    {IDM_MODE_6,             {Key('6'), Key(kVkNumpad0 + 6)}, kStereo,  0,                      Mode(6),  OnSelectMode},
    {IDM_MODE_7,             {Key('7'), Key(kVkNumpad0 + 7)}, kStereo,  0,                      Mode(7),  OnSelectMode},
    {IDM_MODE_8,             {Key('8'), Key(kVkNumpad0 + 8)}, kStereo,  0,                      Mode(8),  OnSelectMode},
    {IDM_MODE_9,             {Key('9'), Key(kVkNumpad0 + 9)}, kStereo,  0,                      Mode(9),  OnSelectMode},
    {IDM_URL_JUMP,           {Key('S')},                      kContext, IDS_MENU_URL_JUMP,      kNever,   OnUrlJump},
    {IDM_FAVORITE,           {Key('A')},                      kContext, IDS_MENU_FAVORITE,      kNever,   OnFavorite},
    {IDM_COPY,               {Key('C', kAccelCtrl)},          kContext, IDS_MENU_COPY,          kNever,   OnCopy},
    {IDM_PASTE,              {Key('V', kAccelCtrl)},          kContext, IDS_MENU_PASTE,         kNever,   OnPaste},
    {IDM_IE_URL,             {Key('I')},                      kContext, IDS_MENU_IE_URL,        kNever,   OnIeUrl},
    {IDM_GO_BACK,            {Key(kVkLeft, kAccelAlt)},       kContext, IDS_MENU_GO_BACK,       kNever,   OnGoBack},
    {IDM_GO_FORWARD,         {Key(kVkRight, kAccelAlt)},      kContext, IDS_MENU_GO_FORWARD,    kNever,   OnGoForward},
    {IDM_CAPTURE_FPS,        {Key('B')},                      kContext, IDS_MENU_CAPTURE_FPS,   kNever,   OnCaptureFps},
    {IDM_SET_AREA,           {Key('T')},                      kContext, IDS_MENU_SET_AREA,      kNever,   OnSetArea},
    {IDM_SWAP,               {Key('X')},                      kContext, IDS_MENU_SWAP,          kSwapped, OnSwap},
    {IDM_REAL_SIZE,          {Key('J')},                      kContext, IDS_MENU_REAL_SIZE,     kNever,   OnZoom},
    {IDM_FIT,                {Key('F')},                      kContext, IDS_MENU_FIT,           kNever,   OnZoom},
    {IDM_DOUBLE_WIDTH,       {Key('W')},                      kContext, IDS_MENU_DOUBLE_WIDTH,  kWide,    OnDoubleWidth},
    {IDM_DOUBLE_HEIGHT,      {Key('Y')},                      kContext, IDS_MENU_DOUBLE_HEIGHT, kTall,    OnDoubleHeight},
    {IDM_FULL_SCREEN,        {Key(kVkF1 + 10)},               kContext, IDS_MENU_FULL_SCREEN,   kFull,    OnFullScreen},
    {IDM_SAVE_PICTURE,       {Key('S', kAccelCtrl)},          kContext, IDS_MENU_SAVE_PICTURE,  kNever,   OnSave},
    {IDM_PICK_SOURCE,        {Key('G')},                      kContext, IDS_MENU_PICK_SOURCE,   kNever,   OnPickSource},
    {IDM_BROWSER_SOURCE,     {kNoKey},                        kContext, IDS_MENU_BROWSER_SOURCE, kNever,   OnBrowserSource},
    {IDM_HELP,               {kNoKey},                        kContext, IDS_MENU_HELP,          kNever,   OnHelp},
    {IDM_ABOUT,              {kNoKey},                        kContext, IDS_MENU_ABOUT,         kNever,   OnAbout},
    {IDM_CLOSE,              {kNoKey},                        kContext, IDS_MENU_CLOSE,         kNever,   OnClose},
    {IDM_OFFSET_UP,          {Key(kVkUp)},                    kNoMenu,  0,                      kNever,   OnStepOffset},
    {IDM_OFFSET_DOWN,        {Key(kVkDown)},                  kNoMenu,  0,                      kNever,   OnStepOffset},
    {IDM_OFFSET_LEFT,        {Key(kVkLeft)},                  kNoMenu,  0,                      kNever,   OnStepOffset},
    {IDM_OFFSET_RIGHT,       {Key(kVkRight)},                 kNoMenu,  0,                      kNever,   OnStepOffset},
    // N is a key with no command behind it.
    {IDM_NOTHING,            {Key('N')},                      kNoMenu,  0,                      kNever,   nullptr},
    {IDM_ZOOM_UP,            {Key(kVkPrior)},                 kNoMenu,  0,                      kNever,   OnZoom},
    {IDM_ZOOM_DOWN,          {Key(kVkNext)},                  kNoMenu,  0,                      kNever,   OnZoom},
    {IDM_NAVIGATE_REQUESTED, {kNoKey},                        kNoMenu,  0,                      kNever,   OnNavigateRequested},
    {IDM_AUTO_DETECT,        {Key('E')},                      kNoMenu,  0,                      kNever,   OnAutoDetect},
    {IDM_BROWSER_KEYS,       {Key('K')},                      kNoMenu,  0,                      kNever,   OnBrowserKeys},
    {IDM_RESET,              {Key(kVkEscape)},                kNoMenu,  0,                      kNever,   OnReset},
};
// clang-format on
}  // namespace

const CommandTable kCommandTable = {kCommands, sizeof kCommands / sizeof kCommands[0]};

void OnCommand(HWND hwnd, int id) {
    const CommandDef* command = FindCommand(kCommandTable, id);
    if (command == nullptr || command->handler == nullptr) return;
    command->handler(hwnd, id);
    // Escape, a favorite or the detection may have ended a selection.
    SendMessageA(ViewWindow(), WM_VIEW_STATECHANGED, 0, 0);
}

HMENU BuildContextMenu() {
    HMENU menu = CreatePopupMenu();
    HMENU modes = LoadMenuA(GetModuleHandleA(nullptr), "TARVEN");
    char title[256];
    CopyText(title, LoadResString(IDS_STEREO_MENU));
    AppendMenuA(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(modes), title);
    for (const CommandDef* item : MenuRows(kCommandTable, MenuPlace::kStereo)) {
        if (IsMenuItemChecked(g_state, *item)) {
            CheckMenuItem(modes, static_cast<UINT>(item->id), MF_BYCOMMAND | MF_CHECKED);
        }
    }
    for (const CommandDef* item : MenuRows(kCommandTable, MenuPlace::kContext)) {
        char text[256];
        CopyText(text, LoadResString(static_cast<unsigned>(item->menuTextId)));
        UINT flags = MF_STRING;
        if (IsMenuItemChecked(g_state, *item)) flags |= MF_CHECKED;
        AppendMenuA(menu, flags, static_cast<UINT_PTR>(item->id), text);
    }
    return menu;
}

void ShowContextMenu(HWND hwnd) {
    StopDetection(g_state);
    POINT cursor = {0, 0};
    GetCursorPos(&cursor);
    HMENU menu = BuildContextMenu();
    // A menu tracked for a window that is not in the foreground gets no keys
    // and does not close on a click elsewhere; the WM_NULL afterwards lets the
    // menu loop see that it has ended.
    SetForegroundWindow(GetAncestor(hwnd, GA_ROOT));
    TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd, nullptr);
    PostMessageA(hwnd, WM_NULL, 0, 0);
    DestroyMenu(menu);  // the submenu goes with it
}
