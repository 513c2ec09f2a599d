#include "app/main_window_win.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "app/full_screen_win.h"
#include "state/settings.h"
#include "app/startup.h"
#include "base/text.h"
#include "state/viewer_state.h"
#include "browser/browser_win.h"
#include "capture/capture_source_win.h"
#include "capture/view_window_win.h"
#include "favorites/favorites_file.h"
#include "resources/resource.h"

namespace {
void LoadSettings() {
    char value[kSettingReadLimit];
    ReadSetting("StereoType", value);
    g_state.stereoMode = StereoModeFromSetting(value);
    ReadSetting("Capfrq", value);
    g_state.captureFps = CaptureFpsFromSetting(value);
    for (int n = 0; n < kUrlHistorySlots; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "URL%d", n);
        ReadSetting(name, value);
        CopyText(g_state.urlHistory[n], value);
    }
}

void SetFavoritesPath() {
    // A path too long for the buffer leaves favoritesPath empty: no favorites.
    char exePath[MAX_PATH + 1] = "";
    const DWORD length = GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) exePath[0] = '\0';
    BuildFavoritesPath(exePath, g_state.favoritesPath, sizeof g_state.favoritesPath);
}

// Asks the browser control for its newest standards mode: without a value of
// its own a program's control renders pages as IE7 did. Read by the control
// when it is created, so this runs before the host window is made. A key that
// cannot be opened for writing leaves everything as it is.
void RequestModernDocumentMode() {
    char exePath[MAX_PATH + 1] = "";
    const DWORD length = GetModuleFileNameA(nullptr, exePath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    char name[MAX_PATH + 1];
    if (BrowserEmulationValueName(exePath, name, sizeof name) == 0) return;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kBrowserEmulationKey, 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    const LONG read =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    std::optional<uint32_t> existing;
    // A value too large for a DWORD is there all the same (ERROR_MORE_DATA).
    if (read == ERROR_SUCCESS || read == ERROR_MORE_DATA) {
        existing = (read == ERROR_SUCCESS && type == REG_DWORD) ? value : 0u;
    }
    if (ShouldWriteBrowserEmulation(existing)) {
        const DWORD edge = kBrowserEmulationEdgeMode;
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&edge), sizeof edge);
    }
    RegCloseKey(key);
}

void NavigateToFirstPage() {
    char address[sizeof g_state.requestedUrl] = "";
    char params[512] = "";
    if (g_state.favoritesPath[0] == '\0' ||
        ReadFavoriteEntry(g_state.favoritesPath, 0, address, sizeof address, params) != 1 ||
        address[0] == '\0') {
        CopyText(address, LoadResString(IDS_HOME_PAGE));
    }
    BrowserNavigate(address);
}

void ReportInitError(HWND hwnd) {
    char text[256];
    CopyText(text, LoadResString(IDS_IE_INIT_ERROR));
    MessageBoxA(hwnd, text, LoadResString(IDS_ERROR_CAPTION), MB_OK);
}

void ConnectBrowser(HWND hwnd) {
    IUnknown* control = GetHostedControl(reinterpret_cast<HWND>(g_state.browserWindow));
    if (control == nullptr) return;  // no control: the program runs on without a browser
    if (g_state.browser != nullptr) {
        g_state.browser->Release();
        g_state.browser = nullptr;
    }
    IWebBrowser2* browser = nullptr;
    if (FAILED(control->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser)))) {
        browser = nullptr;
    }
    g_state.browser = browser;
    // Script errors of a page must not open dialogs over the viewer.
    if (browser != nullptr) browser->put_Silent(VARIANT_TRUE);
    if (browser == nullptr || !ConnectBrowserEvents(control)) {
        ReportInitError(hwnd);
    } else {
        NavigateToFirstPage();
    }
    control->Release();
}

void OnCreate(HWND hwnd) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    SetFavoritesPath();
    LoadSettings();
    InitControlHosting();
    RequestModernDocumentMode();
    g_state.browserWindow = reinterpret_cast<HWND__*>(CreateBrowserHost(hwnd));
    g_state.viewWindow = reinterpret_cast<HWND__*>(
        CreateWindowExA(WS_EX_ACCEPTFILES, "TARVENVIEW", nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 10,
                        10, hwnd, nullptr, instance, nullptr));
    ConnectBrowser(hwnd);
}

void OnSize(int width, int height) {
    const Layout layout = ApplyResize(g_state, width, height);
    // Full screen, the view keeps its monitor; it comes back to the upper half later.
    if (g_state.fullScreen != 1) {
        MoveWindow(reinterpret_cast<HWND>(g_state.viewWindow), layout.view.left, layout.view.top,
                   layout.view.right, layout.view.bottom, FALSE);
    }
    MoveWindow(reinterpret_cast<HWND>(g_state.browserWindow), layout.browser.left,
               layout.browser.top, layout.browser.right, layout.browser.bottom, FALSE);
    // A resize drops a selection, and the live picture comes back.
    SendMessageA(reinterpret_cast<HWND>(g_state.viewWindow), WM_VIEW_STATECHANGED, 0, 0);
}

// The view aligns interleaved pictures to the monitor's pixels: whatever moves
// the window or changes the screen repaints it at once, erasing the line the
// picture may leave behind.
void OnPlacementChanged() {
    if (g_state.viewWindow != nullptr)
        InvalidateRect(reinterpret_cast<HWND>(g_state.viewWindow), nullptr, TRUE);
}

void OnDisplayChange(HWND hwnd) {
    CheckFullScreenMonitor(hwnd);  // an unplugged or changed monitor gives the view back
    OnPlacementChanged();
}

// The click of a pick, at a screen point. A new source drops a capture area
// being chosen, and the view's timer follows that.
void OnSourcePicked(WPARAM x, LPARAM y) {
    FinishWindowPick(POINT{static_cast<LONG>(x), static_cast<LONG>(y)});
    SendMessageA(reinterpret_cast<HWND>(g_state.viewWindow), WM_VIEW_STATECHANGED, 0, 0);
}

// The second close request (or the close timer's) tears the program down.
void TearDown() {
    CancelWindowPick();
    IWebBrowser2* browser = g_state.browser;
    g_state.browser = nullptr;
    // The host ends OLE for the thread when destroyed: release the control first.
    if (browser != nullptr) browser->Release();
    if (g_state.browserWindow != nullptr)
        DestroyWindow(reinterpret_cast<HWND>(g_state.browserWindow));
    g_state.browserWindow = nullptr;
    if (g_state.viewWindow != nullptr)
        SendMessageA(reinterpret_cast<HWND>(g_state.viewWindow), WM_CLOSE, 0, 0);
    g_state.viewWindow = nullptr;
}

LRESULT OnClose(HWND hwnd, WPARAM wParam, LPARAM lParam) {
    if (g_state.closing == 0) {
        SendMessageA(hwnd, WM_COMMAND, IDM_CLOSE, 0);
        return 0;
    }
    TearDown();
    return DefWindowProcA(hwnd, WM_CLOSE, wParam, lParam);
}

void OnTimer(HWND hwnd) {
    KillTimer(hwnd, CLOSE_TIMER_ID);
    PostMessageA(hwnd, WM_CLOSE, 0, 0);
}

void OnDestroy() {
    TermControlHosting();
    PostQuitMessage(0);
}
}  // namespace

bool RegisterWindowClasses(HINSTANCE instance) {
    WNDCLASSEXA main = {};
    main.cbSize = sizeof main;
    main.style = CS_HREDRAW | CS_VREDRAW;
    main.lpfnWndProc = MainWndProc;
    main.hInstance = instance;
    main.hIcon = LoadIconA(instance, "TARVEN");
    main.hIconSm =
        static_cast<HICON>(LoadImageA(instance, "TARVEN", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), 0));
    main.hCursor = LoadCursor(nullptr, IDC_ARROW);
    main.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    main.lpszClassName = "Duovue";
    if (RegisterClassExA(&main) == 0) return false;

    WNDCLASSEXA view = {};
    view.cbSize = sizeof view;
    view.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    view.lpfnWndProc = ViewWndProc;
    view.hInstance = instance;
    view.hCursor = LoadCursor(nullptr, IDC_ARROW);
    view.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    view.lpszClassName = "TARVENVIEW";
    return RegisterClassExA(&view) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
    char title[256];
    CopyText(title, LoadResString(IDS_TITLE));
    return CreateWindowExA(0, "Duovue", title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
}

LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            OnCreate(hwnd);
            return 0;
        case WM_SIZE:
            OnSize(LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_MOVE:
        case WM_DPICHANGED:
            OnPlacementChanged();
            break;
        case WM_DISPLAYCHANGE:
            OnDisplayChange(hwnd);
            break;
        case WM_CLOSE:
            return OnClose(hwnd, wParam, lParam);
        case WM_TIMER:
            OnTimer(hwnd);
            break;
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_COMMAND:
            OnCommand(hwnd, LOWORD(wParam));
            return 0;
        case WM_RBUTTONDOWN:
            ShowContextMenu(hwnd);
            return 0;
        case WM_SOURCE_PICKED:
            OnSourcePicked(wParam, lParam);
            return 0;
        case WM_SOURCE_PICK_CANCEL:
            CancelWindowPick();
            return 0;
        default:
            break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool BypassesAccelerators(const MSG& msg) {
    if (g_state.browserKeys <= 0 || msg.message < 0x100 || msg.message > 0x108) return false;
    char className[256] = "";
    GetClassNameA(msg.hwnd, className, 255);
    return std::strcmp(className, "TARVENVIEW") != 0 && std::strcmp(className, "Duovue") != 0;
}

int RunMessageLoop(HWND mainWindow, HACCEL accelerators) {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (!BypassesAccelerators(msg) &&
            TranslateAcceleratorA(mainWindow, accelerators, &msg) != 0) {
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return static_cast<int>(msg.wParam);
}
