// The Win32 side of the commands on a real main window: clipboard paste and
// copy, the commands that call the browser when there is none, and the ids
// that do nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/text.h"
#include "com_test_util.h"
#include "main_window_fixture.h"
#include "resources/resource.h"

namespace {
// Puts exactly `bytes` on the clipboard as CF_TEXT (no terminator is added);
// null empties the clipboard.
bool SetClipboardBytes(HWND owner, const std::string* bytes) {
    if (!OpenClipboard(owner)) return false;
    EmptyClipboard();
    bool done = true;
    if (bytes != nullptr) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes->size());
        void* data = block != nullptr ? GlobalLock(block) : nullptr;
        if (data != nullptr) {
            std::memcpy(data, bytes->data(), bytes->size());
            GlobalUnlock(block);
        }
        done = data != nullptr && SetClipboardData(CF_TEXT, block) != nullptr;
    }
    CloseClipboard();
    return done;
}

// The clipboard's CF_TEXT, or "<none>".
std::string ClipboardText(HWND owner) {
    if (!OpenClipboard(owner)) return "<not opened>";
    std::string text = "<none>";
    HANDLE data = GetClipboardData(CF_TEXT);
    const char* chars = data != nullptr ? static_cast<const char*>(GlobalLock(data)) : nullptr;
    if (chars != nullptr) {
        text.assign(chars, strnlen(chars, GlobalSize(data)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Whether a thread other than the window's can open the clipboard: only
// when nobody holds it open.
bool ClipboardIsClosed() {
    bool opened = false;
    std::thread other([&opened] {
        opened = OpenClipboard(nullptr) != FALSE;
        if (opened) CloseClipboard();
    });
    other.join();
    return opened;
}

// Another thread holds the clipboard open while it lives.
class ClipboardHolder {
   public:
    ClipboardHolder() {
        opened_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this] {
            held_ = OpenClipboard(nullptr) != FALSE;
            SetEvent(opened_);
            WaitForSingleObject(release_, 10000);
            if (held_) CloseClipboard();
        });
        WaitForSingleObject(opened_, 10000);
    }
    ~ClipboardHolder() {
        SetEvent(release_);
        thread_.join();
        CloseHandle(opened_);
        CloseHandle(release_);
    }
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    bool held() const { return held_; }

   private:
    HANDLE opened_;
    HANDLE release_;
    bool held_ = false;
    std::thread thread_;
};

HWND CreatePlainHost(HWND parent) {
    return CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 500, 300, parent,
                           nullptr, GetModuleHandleA(nullptr), nullptr);
}

void ArmDetection() {
    g_state.autoDetect = 1;
    g_state.selection = kSelectionSet;
    g_state.eraseNext = 0;
}

// Answers the address dialog with `g_dialogAddress` and GO.
std::string g_dialogAddress;
void CALLBACK AnswerUrlDialog(HWND, UINT, UINT_PTR, DWORD) {
    HWND dialog = FindWindowA("#32770", "URL");
    if (dialog == nullptr) return;
    SetDlgItemTextA(dialog, IDC_URL_COMBO, g_dialogAddress.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

std::string ReadStoredSetting(const char* name) {
    char value[512] = "";
    DWORD size = sizeof value - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nodu\\tarven", 0, KEY_READ, &key) !=
        ERROR_SUCCESS) {
        return "<absent>";
    }
    const LONG result =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? value : "<absent>";
}
}  // namespace

TEST_F(MainWindowTest, PasteTakesSixCharactersOrMoreCutToRequestedUrl) {
    ASSERT_NE(CreateMain(), nullptr);
    ASSERT_NE(g_state.browser, nullptr);
    PumpMessages(100);
    const std::string address = WebUrl("/paste/here.html");
    const std::string huge = WebUrl("/paste/") + std::string(10240, 'p');
    const std::string unterminated = WebUrl("/paste/raw/") + std::string(10240, 'u');
    struct Case {
        const char* name;
        bool hasText;
        std::string bytes;         // as put on the clipboard
        std::string requestedUrl;  // afterwards; empty: unchanged
    };
    const Case cases[] = {
        {"no text", false, "", ""},
        {"empty text", true, std::string(1, '\0'), ""},
        {"five characters", true, std::string("about", 6), ""},
        {"five characters, then more after a zero", true, std::string("about\0blank", 12), ""},
        {"six characters", true, std::string("about:", 7), "about:"},
        {"loopback address", true, address + '\0', address},
        {"10 kB", true, huge + '\0', huge.substr(0, 255)},
        // Wine keeps such a block's last byte for the terminator.
        {"10 kB without a terminator", true, unterminated, unterminated.substr(0, 255)},
        {"255 characters", true, huge.substr(0, 255) + '\0', huge.substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SetClipboardBytes(main_, c.hasText ? &c.bytes : nullptr));
        PumpMessages(100);  // the last case's navigation settles
        const std::string before = LocationUrl(g_state.browser);
        ArmDetection();
        CopyText(g_state.requestedUrl, "http://old.example/");
        // The paste's navigation may rewrite currentUrl through its events.
        NeighbourGuard guard(g_state.requestedUrl, g_state.currentUrl);

        SendMessageA(main_, WM_COMMAND, IDM_PASTE, 0);

        EXPECT_TRUE(guard.Intact());
        if (c.requestedUrl.empty()) {
            EXPECT_STREQ(g_state.requestedUrl, "http://old.example/");
            EXPECT_EQ(g_state.autoDetect, 1);  // short text leaves detection on
            EXPECT_EQ(g_state.eraseNext, 0);
            PumpMessages(100);
            EXPECT_EQ(LocationUrl(g_state.browser), before);
        } else {
            EXPECT_EQ(std::string(g_state.requestedUrl), c.requestedUrl);
            EXPECT_EQ(g_state.autoDetect, 0);
            EXPECT_EQ(g_state.selection, kSelectionNone);
            EXPECT_EQ(g_state.eraseNext, 1);
            if (c.requestedUrl.compare(0, 7, "http://") == 0) {
                EXPECT_EQ(WaitForLocation(g_state.browser, c.requestedUrl), c.requestedUrl);
            }
        }
        EXPECT_TRUE(ClipboardIsClosed());
        g_state.currentUrl[0] = '\0';
        PumpMessages(30);
    }
    g_state.autoDetect = 0;
}

TEST_F(MainWindowTest, CopyPutsCurrentUrlOnTheClipboard) {
    ASSERT_NE(CreateMain(), nullptr);
    const std::string longest(511, 'c');
    const std::string cases[] = {"http://copy.example/page.html", "", longest};
    for (const std::string& url : cases) {
        SCOPED_TRACE(url.size());
        const std::string old("previous clipboard text", 24);
        ASSERT_TRUE(SetClipboardBytes(main_, &old));
        CopyText(g_state.currentUrl, url.c_str());
        SendMessageA(main_, WM_COMMAND, IDM_COPY, 0);
        EXPECT_EQ(ClipboardText(main_), url);
    }
}

TEST_F(MainWindowTest, CopyWhileTheClipboardIsHeldOpenCopiesNothing) {
    ASSERT_NE(CreateMain(), nullptr);
    const std::string old = "previous clipboard text";
    const std::string oldBytes = old + '\0';
    ASSERT_TRUE(SetClipboardBytes(main_, &oldBytes));
    CopyText(g_state.currentUrl, "http://not-copied.example/");
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.held());
        SendMessageA(main_, WM_COMMAND, IDM_COPY, 0);
    }
    EXPECT_EQ(ClipboardText(main_), old);
    // And a paste then finds no clipboard to read.
    ArmDetection();
    {
        ClipboardHolder holder;
        SendMessageA(main_, WM_COMMAND, IDM_PASTE, 0);
    }
    EXPECT_EQ(g_state.autoDetect, 1);
    EXPECT_STREQ(g_state.requestedUrl, "");
    g_state.autoDetect = 0;
}

// With no browser every browser call of a command does nothing, and the rest
// of the command still runs.
TEST_F(MainWindowTest, CommandsWithoutABrowserStillDoTheirOtherWork) {
    g_createBrowserHostHook = CreatePlainHost;
    ASSERT_NE(CreateMain(), nullptr);
    ASSERT_EQ(g_state.browser, nullptr);
    const std::string pasted = "http://no-browser.example/pasted";
    const std::string pastedBytes = pasted + '\0';
    ASSERT_TRUE(SetClipboardBytes(main_, &pastedBytes));
    struct Case {
        int id;
        int selection;  // afterwards
        int eraseNext;  // afterwards
    };
    const Case cases[] = {
        {IDM_GO_FORWARD, kSelectionNone, 1},         {IDM_GO_BACK, kSelectionNone, 1},
        {IDM_NAVIGATE_REQUESTED, kSelectionNone, 1}, {IDM_PASTE, kSelectionNone, 1},
        {IDM_SET_AREA, kSelectionArmed, 1},  // the view arms the area selection
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ArmDetection();
        CopyText(g_state.requestedUrl, "http://requested.example/");
        SendMessageA(main_, WM_COMMAND, static_cast<WPARAM>(c.id), 0);
        EXPECT_EQ(g_state.autoDetect, 0);
        EXPECT_EQ(g_state.selection, c.selection);
        EXPECT_EQ(g_state.eraseNext, c.eraseNext);
        EXPECT_EQ(std::string(g_state.requestedUrl),
                  c.id == IDM_PASTE ? pasted : std::string("http://requested.example/"));
    }

    // The address dialog: OK stores the address as "URL" although nothing navigates.
    ArmDetection();
    g_dialogAddress = "http://typed.example/";
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, AnswerUrlDialog);
    SendMessageA(main_, WM_COMMAND, IDM_URL_JUMP, 0);
    KillTimer(nullptr, timer);
    EXPECT_EQ(g_state.autoDetect, 0);
    EXPECT_STREQ(g_state.requestedUrl, "http://typed.example/");
    EXPECT_EQ(ReadStoredSetting("URL"), "http://typed.example/");

    // Close: no close page to ask for, but the two-step close goes on.
    SendMessageA(main_, WM_COMMAND, IDM_CLOSE, 0);
    EXPECT_EQ(g_state.closing, 1);
    EXPECT_EQ(g_state.eraseNext, 1);
    int code = -1;
    EXPECT_TRUE(PumpMessages(3000, &code));
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(IsWindow(main_));
}

TEST_F(MainWindowTest, KeyNAndIdsWithoutACommandChangeNothing) {
    g_createBrowserHostHook = CreatePlainHost;
    ASSERT_NE(CreateMain(), nullptr);
    PumpMessages(50);
    g_state.autoDetect = 1;  // even detection stays as it is
    g_state.offsetX = 3;
    CopyText(g_state.requestedUrl, "http://requested.example/");
    const int ids[] = {IDM_NOTHING, 3021, 3028, 2004, 1010, 999, 0, 0xFFFF};
    for (int id : ids) {
        SCOPED_TRACE(id);
        std::vector<unsigned char> before(sizeof g_state);
        std::memcpy(before.data(), &g_state, sizeof g_state);
        EXPECT_EQ(SendMessageA(main_, WM_COMMAND, static_cast<WPARAM>(id), 0), 0);
        EXPECT_EQ(std::memcmp(before.data(), &g_state, sizeof g_state), 0);
    }
    // The notification code in the high word is ignored.
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(IDM_OFFSET_LEFT, 1), 0);
    EXPECT_EQ(g_state.offsetX, 4);
    g_state.autoDetect = 0;
}

// Key K switches the keyboard filter of the program's message loop: keys aimed
// at the browser's windows then pass the accelerators by, while keys aimed at
// the view or the main window still run their commands.
TEST_F(MainWindowTest, KeyKDecidesWhetherKeysAimedAtTheBrowserRunCommands) {
    ASSERT_NE(CreateMain(), nullptr);
    HACCEL table = LoadAcceleratorsA(GetModuleHandleA(nullptr), "TARVEN");
    ASSERT_NE(table, nullptr);
    HWND host = reinterpret_cast<HWND>(g_state.browserWindow);
    HWND view = reinterpret_cast<HWND>(g_state.viewWindow);
    struct Step {
        HWND target;
        WPARAM key;
        int mode;         // afterwards
        int browserKeys;  // afterwards
    };
    const Step steps[] = {
        {host, '2', 2, 0},  // filter off: a key aimed at the page runs its command
        {main_, 'K', 2, 1}, {host, '4', 2, 1},  // filter on: it reaches the page instead
        {host, 'K', 2, 1},                      // so K aimed at the page does not switch it back
        {view, '5', 5, 1},  {main_, '6', 6, 1}, {view, 'K', 6, 0}, {host, '7', 7, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<char>(s.key));
        PostMessageA(s.target, WM_KEYDOWN, s.key, 1);
        PostQuitMessage(0);
        EXPECT_EQ(RunMessageLoop(main_, table), 0);
        EXPECT_EQ(g_state.stereoMode, s.mode);
        EXPECT_EQ(g_state.browserKeys, s.browserKeys);
    }
}
