// tarven-inspect: a helper of the end-to-end tests that runs inside Wine.
//   windows            prints the program's windows: name, handle, screen rectangle, client size
//   sleep              keeps Wine alive for the length of a test run
//   show FILE.bmp X Y  shows the picture in a borderless topmost window at screen (X, Y)
//   dialog CAPTION     prints the controls of the window with that caption: id, class, text, state,
//                      and a "rect ID LEFT TOP RIGHT BOTTOM" line with each one's screen rectangle
//   menu               prints the items of the open popup menu, checked ones marked
//   resize W H         sizes the main window to a client area of W x H
//   move X Y           moves the main window's top-left corner to screen (X, Y)
//   children           prints every window inside the main window
//   orphan             starts "sleep" as a child that inherits this program's standard
//                      handles, prints "orphan started", and exits at once: what Wine's
//                      own installers do to the program that loads the browser control
//   window FILE.bmp X Y TITLE  shows the picture as the client area of a captioned topmost window
//                      whose client area starts at screen (X, Y)
//   move TITLE X Y     moves that window so that its client area starts at screen (X, Y)
//   minimize TITLE / restore TITLE / close TITLE / state TITLE (its line as in `windows`, and
//                      whether it is minimised)
//   version FILE       prints the version resource: product, description, file version, fixed
//   version
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/dib_image.h"
#include "tools/bmp_file.h"

namespace {
void PrintWindow(const char* name, HWND hwnd) {
    if (hwnd == nullptr) {
        std::printf("%s none\n", name);
        return;
    }
    RECT window;
    RECT client;
    GetWindowRect(hwnd, &window);
    GetClientRect(hwnd, &client);
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    char title[512] = "";
    GetWindowTextA(hwnd, title, sizeof title);
    std::printf("%s %p %ld %ld %ld %ld %ld %ld %ld %ld %d %s\n", name, static_cast<void*>(hwnd),
                window.left, window.top, window.right, window.bottom, origin.x, origin.y,
                client.right, client.bottom, IsWindowVisible(hwnd) ? 1 : 0, title);
}

int ListWindows() {
    HWND main = FindWindowA("Duovue", nullptr);
    PrintWindow("main", main);
    PrintWindow("view", main ? FindWindowExA(main, nullptr, "TARVENVIEW", nullptr) : nullptr);
    PrintWindow("browser", main ? FindWindowExA(main, nullptr, "AtlAxWin", nullptr) : nullptr);
    HWND focus = nullptr;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (main != nullptr && GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &info)) {
        focus = info.hwndFocus;
    }
    char cls[256] = "";
    if (focus != nullptr) GetClassNameA(focus, cls, sizeof cls);
    std::printf("focus %p %s\n", static_cast<void*>(focus), cls);
    return main != nullptr ? 0 : 1;
}

DibImage g_picture = nullptr;

LRESULT CALLBACK PictureProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        const int width = GetDibWidth(g_picture);
        const int height = GetDibHeight(g_picture);
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), GetDibBits(g_picture),
                          reinterpret_cast<const BITMAPINFO*>(g_picture), DIB_RGB_COLORS);
        EndPaint(hwnd, &paint);
        return 0;
    }
    if (message == WM_TIMER) {
        if (IsIconic(hwnd)) return 0;
        SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return 0;
    }
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The window rectangle whose client area of the picture's size starts at (x, y).
RECT FrameFor(DWORD style, DWORD exStyle, int x, int y, int width, int height) {
    RECT r = {x, y, x + width, y + height};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

// A borderless popup (`title` null) or a captioned window showing the picture.
int ShowPicture(const char* path, int x, int y, const char* title) {
    const BmpStatus status = ReadBmpFile(path, &g_picture);
    if (status != kBmpOk) {
        std::fprintf(stderr, "show: %s: %s\n", path, BmpStatusText(status));
        return 2;
    }
    WNDCLASSA cls = {};
    cls.lpfnWndProc = PictureProc;
    cls.hInstance = GetModuleHandleA(nullptr);
    cls.hCursor = LoadCursor(nullptr, IDC_ARROW);
    cls.lpszClassName = "TarvenTestPicture";
    RegisterClassA(&cls);
    const DWORD style = title == nullptr ? WS_POPUP : WS_OVERLAPPEDWINDOW;
    const DWORD exStyle =
        title == nullptr ? WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW : WS_EX_TOPMOST;
    const RECT frame =
        FrameFor(style, exStyle, x, y, GetDibWidth(g_picture), GetDibHeight(g_picture));
    HWND hwnd = CreateWindowExA(exStyle, cls.lpszClassName,
                                title != nullptr ? title : "tarven test picture", style, frame.left,
                                frame.top, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, cls.hInstance, nullptr);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
    // A click in another program can raise its window over this one on the
    // display; put the picture back on top now and then.
    SetTimer(hwnd, 1, 100, nullptr);
    std::printf("shown %p\n", static_cast<void*>(hwnd));
    std::fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    FreeDibImage(g_picture);
    return 0;
}

BOOL CALLBACK PrintControl(HWND control, LPARAM) {
    char cls[64] = "";
    char text[512] = "";
    GetClassNameA(control, cls, sizeof cls);
    // Another process's edit controls answer WM_GETTEXT, not GetWindowText.
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    const LRESULT checked = SendMessageA(control, BM_GETCHECK, 0, 0);
    std::printf("control %d %s visible=%d checked=%d text=%s\n", GetDlgCtrlID(control), cls,
                IsWindowVisible(control) ? 1 : 0,
                std::strcmp(cls, "Button") == 0 ? static_cast<int>(checked) : 0, text);
    // A line of its own, so that readers of the control lines are not disturbed.
    RECT r;
    GetWindowRect(control, &r);
    std::printf("rect %d %ld %ld %ld %ld\n", GetDlgCtrlID(control), r.left, r.top, r.right,
                r.bottom);
    if (std::strcmp(cls, "ComboBox") == 0) {
        const LRESULT count = SendMessageA(control, CB_GETCOUNT, 0, 0);
        const LRESULT selected = SendMessageA(control, CB_GETCURSEL, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // Wine passes only the first character of CB_GETLBTEXT's ANSI answer to
            // another process: ask for UTF-16 and convert here.
            wchar_t wide[1024] = L"";
            char item[2048] = "";
            if (SendMessageW(control, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 1023) {
                SendMessageW(control, CB_GETLBTEXT, static_cast<WPARAM>(i),
                             reinterpret_cast<LPARAM>(wide));
                WideCharToMultiByte(CP_ACP, 0, wide, -1, item, sizeof item, nullptr, nullptr);
            }
            std::printf("item %d %d %s\n", static_cast<int>(i), i == selected ? 1 : 0, item);
        }
    }
    return TRUE;
}

int ListDialog(const char* caption) {
    HWND dialog = FindWindowA(nullptr, caption);
    if (dialog == nullptr) {
        std::printf("dialog none\n");
        return 1;
    }
    RECT r;
    GetWindowRect(dialog, &r);
    std::printf("dialog %p %ld %ld %ld %ld\n", static_cast<void*>(dialog), r.left, r.top, r.right,
                r.bottom);
    EnumChildWindows(dialog, PrintControl, 0);
    return 0;
}

BOOL CALLBACK PrintDescendant(HWND child, LPARAM) {
    char cls[128] = "";
    GetClassNameA(child, cls, sizeof cls);
    RECT r;
    GetWindowRect(child, &r);
    std::printf("child %p %s %ld %ld %ld %ld %d\n", static_cast<void*>(child), cls, r.left, r.top,
                r.right, r.bottom, IsWindowVisible(child) ? 1 : 0);
    return TRUE;
}

// Sizes the main window so that its client area is width x height, as a
// user dragging its border would.
int ResizeClient(int width, int height) {
    HWND main = FindWindowA("Duovue", nullptr);
    if (main == nullptr) return 1;
    RECT r = {0, 0, width, height};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(main, GWL_EXSTYLE)));
    SetWindowPos(main, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    return 0;
}

// Moves the main window as a user dragging its caption would.
int MoveMain(int x, int y) {
    HWND main = FindWindowA("Duovue", nullptr);
    if (main == nullptr) return 1;
    SetWindowPos(main, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

// Wine keeps menus in the process that made them, so another process can see
// the open menu's window but not always its items: both are printed when they
// can be read.
int ListMenu() {
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (menuWindow == nullptr || !IsWindowVisible(menuWindow)) {
        std::printf("menu none\n");
        return 1;
    }
    RECT r;
    GetWindowRect(menuWindow, &r);
    std::printf("menu %p %ld %ld %ld %ld\n", static_cast<void*>(menuWindow), r.left, r.top, r.right,
                r.bottom);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0));
    const int count = menu != nullptr ? GetMenuItemCount(menu) : -1;
    for (int i = 0; i < count; ++i) {
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        std::printf("menuitem %d %u %d %s\n", i, GetMenuItemID(menu, i),
                    (state & MF_CHECKED) ? 1 : 0, text);
    }
    return 0;
}
int StartInheritingChild() {
    char self[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, self, sizeof self);
    char command[MAX_PATH + 16];
    std::snprintf(command, sizeof command, "\"%s\" sleep", self);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        std::printf("orphan failed %lu\n", GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("orphan started\n");
    return 0;
}

// The other program's captioned picture window, moved, minimised, restored or closed.
int ControlWindow(const char* verb, const char* title, int x, int y) {
    HWND hwnd = FindWindowA("TarvenTestPicture", title);
    if (hwnd == nullptr) {
        std::printf("window none\n");
        return 1;
    }
    if (std::strcmp(verb, "move") == 0) {
        const RECT frame =
            FrameFor(static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)),
                     static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)), x, y, 0, 0);
        SetWindowPos(hwnd, nullptr, frame.left, frame.top, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (std::strcmp(verb, "minimize") == 0) {
        ShowWindow(hwnd, SW_MINIMIZE);
    } else if (std::strcmp(verb, "restore") == 0) {
        ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        ShowWindow(hwnd, SW_RESTORE);
    } else if (std::strcmp(verb, "close") == 0) {
        PostMessageA(hwnd, WM_CLOSE, 0, 0);
    } else if (std::strcmp(verb, "state") == 0) {
        PrintWindow("window", hwnd);
        std::printf("iconic %d\n", IsIconic(hwnd) ? 1 : 0);
    }
    return 0;
}

void PrintVersionString(const void* block, const char* name) {
    char query[128];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", name);
    char* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block, query, reinterpret_cast<void**>(&text), &length) || text == nullptr)
        text = nullptr;
    std::printf("%s=%s\n", name, text != nullptr ? text : "<none>");
}

// The text on the Windows clipboard as the programs in this Wine see it, which
// can lag behind the X selection's owner.
int PrintClipboard() {
    if (!OpenClipboard(nullptr)) {
        std::printf("clipboard closed\n");
        return 1;
    }
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* text = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    std::printf("clipboard %s\n", text != nullptr ? text : "");
    if (text != nullptr) GlobalUnlock(data);
    CloseClipboard();
    return 0;
}

int PrintVersion(const char* path) {
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) {
        std::printf("version none\n");
        return 1;
    }
    char* block = static_cast<char*>(std::malloc(size));
    if (block == nullptr || !GetFileVersionInfoA(path, 0, size, block)) {
        std::free(block);
        std::printf("version none\n");
        return 1;
    }
    for (const char* name : {"ProductName", "FileDescription", "FileVersion", "ProductVersion"}) {
        PrintVersionString(block, name);
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(block, "\\", reinterpret_cast<void**>(&fixed), &length) &&
        fixed != nullptr) {
        std::printf("fixed=%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
                    fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16,
                    fixed->dwFileVersionLS & 0xFFFF);
    }
    std::free(block);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "windows") == 0) return ListWindows();
    if (argc >= 2 && std::strcmp(argv[1], "sleep") == 0) {
        for (;;) Sleep(60000);
    }
    if (argc >= 5 && std::strcmp(argv[1], "show") == 0) {
        return ShowPicture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), nullptr);
    }
    if (argc >= 6 && std::strcmp(argv[1], "window") == 0) {
        return ShowPicture(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    }
    if (argc >= 5 && std::strcmp(argv[1], "move") == 0) {
        return ControlWindow("move", argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (argc >= 3 &&
        (std::strcmp(argv[1], "minimize") == 0 || std::strcmp(argv[1], "restore") == 0 ||
         std::strcmp(argv[1], "close") == 0 || std::strcmp(argv[1], "state") == 0)) {
        return ControlWindow(argv[1], argv[2], 0, 0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "version") == 0) return PrintVersion(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "dialog") == 0) return ListDialog(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "menu") == 0) return ListMenu();
    if (argc >= 2 && std::strcmp(argv[1], "clipboard") == 0) return PrintClipboard();
    if (argc >= 4 && std::strcmp(argv[1], "resize") == 0)
        return ResizeClient(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 4 && std::strcmp(argv[1], "move") == 0)
        return MoveMain(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc >= 2 && std::strcmp(argv[1], "children") == 0) {
        HWND main = FindWindowA("Duovue", nullptr);
        if (main != nullptr) EnumChildWindows(main, PrintDescendant, 0);
        return main != nullptr ? 0 : 1;
    }
    if (argc >= 2 && std::strcmp(argv[1], "orphan") == 0) return StartInheritingChild();
    std::fprintf(stderr,
                 "usage: tarven-inspect windows | sleep | show FILE.bmp X Y | dialog CAPTION | "
                 "menu | resize W H | "
                 "move X Y | children | orphan | window FILE.bmp X Y TITLE | move TITLE X Y | "
                 "minimize TITLE | "
                 "restore TITLE | close TITLE | state TITLE | version FILE | clipboard\n");
    return 2;
}
