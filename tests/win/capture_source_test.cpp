// Another window as the source of the frames, in the test process: a window
// of the inspector (another process, so that the pick accepts it) showing a
// known picture, picked at a screen point; then moved, minimised, restored
// and closed. Also the pick's refusals and the ways out of it.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/text.h"
#include "state/viewer_state.h"
#include "capture/capture_source.h"
#include "capture/capture_source_win.h"
#include "capture/view_window_win.h"
#include "main_window_fixture.h"
#include "resources/resource.h"
#include "tools/bmp_file.h"

namespace {
HWND View() {
    return reinterpret_cast<HWND>(g_state.viewWindow);
}

// One capture tick and the paint that writes the title.
void Tick() {
    SendMessageA(View(), WM_TIMER, VIEW_TIMER_ID, 0);
    UpdateWindow(View());
}

std::string Title(HWND window) {
    char text[512] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string BesideTheTests(const char* name) {
    char path[MAX_PATH + 1] = "";
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\') + 1) + name;
}

constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 64;

uint8_t PicturePixel(int x, int y, int channel) {
    return static_cast<uint8_t>((x * 7 + y * 13 + channel * 71 + (x * y) % 11) & 0xFF);
}

// The inspector's captioned picture window, in a process of its own.
class PictureWindow {
   public:
    PictureWindow(const std::string& title, int x, int y) : title_(title) {
        bmp_ = BesideTheTests("capture-source-test.bmp");
        DibImage picture = CreateDibImage(kPictureWidth, kPictureHeight);
        for (int row = 0; row < kPictureHeight; ++row) {
            uint8_t* line =
                GetDibBits(picture) + DibStride(kPictureWidth) * (kPictureHeight - 1 - row);
            for (int column = 0; column < kPictureWidth; ++column) {
                for (int c = 0; c < 3; ++c) line[column * 3 + c] = PicturePixel(column, row, c);
            }
        }
        WriteBmpFile(bmp_.c_str(), picture);
        FreeDibImage(picture);
        std::string command = "\"" + BesideTheTests("tarven-inspect.exe") + "\" window \"" + bmp_ +
                              "\" " + std::to_string(x) + " " + std::to_string(y) + " \"" + title +
                              "\"";
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        // No handles inherited: the test's output must not stay open in it.
        if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                           &startup, &process_)) {
            CloseHandle(process_.hThread);
        }
        for (int waited = 0; waited < 5000 && window_ == nullptr; waited += 20) {
            PumpMessages(20);
            window_ = FindWindowA("TarvenTestPicture", title.c_str());
        }
        PumpMessages(200);  // shown and painted
    }
    ~PictureWindow() {
        if (process_.hProcess != nullptr) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 5000);
            CloseHandle(process_.hProcess);
        }
        DeleteFileA(bmp_.c_str());
    }
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    HWND window() const { return window_; }
    POINT ClientOrigin() const {
        POINT p = {0, 0};
        ClientToScreen(window_, &p);
        return p;
    }
    // Runs the inspector once more on this window (move, minimize, restore, close).
    void Control(const std::string& verb, int x = 0, int y = 0) {
        std::string command =
            "\"" + BesideTheTests("tarven-inspect.exe") + "\" " + verb + " \"" + title_ + "\"";
        if (verb == "move") command += " " + std::to_string(x) + " " + std::to_string(y);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &info)) {
            return;
        }
        for (int waited = 0;
             waited < 10000 && WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT;
             waited += 20) {
            PumpMessages(20);
        }
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        PumpMessages(300);
    }

   private:
    std::string title_;
    std::string bmp_;
    PROCESS_INFORMATION process_ = {};
    HWND window_ = nullptr;
};

class CaptureSourceTest : public MainWindowTest {
   protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NE(CreateMain(), nullptr);
        SendMessageA(main_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(640, 480));
        CopyText(g_state.currentUrl, "http://the.browser/");
    }
    void TearDown() override {
        CancelWindowPick();
        MainWindowTest::TearDown();
    }
    // The verdict of a pick armed with key G and clicked at a screen point.
    int PickAt(POINT point) {
        SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
        EXPECT_EQ(g_state.picking, 1);
        return FinishWindowPick(point);
    }
};

// The frame as side by side composes it with no offsets: the picture itself.
bool FrameShowsThePicture(DibImage frame) {
    if (frame == nullptr || GetDibWidth(frame) != kPictureWidth ||
        GetDibHeight(frame) != kPictureHeight) {
        return false;
    }
    for (int row = 0; row < kPictureHeight; ++row) {
        const uint8_t* line =
            GetDibBits(frame) + DibStride(kPictureWidth) * (kPictureHeight - 1 - row);
        for (int column = 0; column < kPictureWidth; ++column) {
            for (int c = 0; c < 3; ++c) {
                if (line[column * 3 + c] != PicturePixel(column, row, c)) return false;
            }
        }
    }
    return true;
}
}  // namespace

TEST_F(CaptureSourceTest, APickedWindowIsReadAtItsClientAreaWhereverItGoes) {
    PictureWindow picture("Source picture", 700, 520);
    ASSERT_NE(picture.window(), nullptr);
    g_state.stereoMode = kModeSideBySide;
    const POINT inside = {picture.ClientOrigin().x + 10, picture.ClientOrigin().y + 10};
    EXPECT_EQ(PickAt(inside), static_cast<int>(PickVerdict::kAccept));
    EXPECT_EQ(g_state.sourceWindow, reinterpret_cast<HWND__*>(picture.window()));
    EXPECT_EQ(g_state.picking, 0);
    Tick();
    EXPECT_TRUE(FrameShowsThePicture(g_state.viewImage.get()));
    EXPECT_EQ(g_state.sourceOrigin.x, picture.ClientOrigin().x);
    EXPECT_EQ(g_state.sourceOrigin.y, picture.ClientOrigin().y);
    EXPECT_EQ(Title(main_), "Source picture (dx=0,dy=0,Side-by-side,zoom=100,rev=0)");
    const Rect screen = CurrentSourceScreenRect();
    EXPECT_EQ(screen, (Rect{picture.ClientOrigin().x, picture.ClientOrigin().y,
                            picture.ClientOrigin().x + kPictureWidth,
                            picture.ClientOrigin().y + kPictureHeight}));

    picture.Control("move", 40, 600);
    Tick();
    EXPECT_EQ(g_state.sourceOrigin.x, 40);
    EXPECT_EQ(g_state.sourceOrigin.y, 600);
    EXPECT_TRUE(FrameShowsThePicture(g_state.viewImage.get()));

    picture.Control("minimize");
    ASSERT_TRUE(IsIconic(picture.window()));
    Tick();

    EXPECT_EQ(g_state.viewImage.get(), nullptr);
    EXPECT_EQ(g_state.sourceMinimised, 1);
    EXPECT_EQ(Title(main_), "Source picture (minimized) (dx=0,dy=0,Side-by-side,zoom=100,rev=0)");

    picture.Control("restore");
    Tick();
    EXPECT_EQ(g_state.sourceMinimised, 0);
    EXPECT_TRUE(FrameShowsThePicture(g_state.viewImage.get()));

    picture.Control("close");
    for (int waited = 0; waited < 3000 && IsWindow(picture.window()); waited += 20)
        PumpMessages(20);
    Tick();
    EXPECT_EQ(g_state.sourceWindow, nullptr);
    EXPECT_EQ(Title(main_), "http://the.browser/ (dx=0,dy=0,Side-by-side,zoom=100,rev=0)");
}

TEST_F(CaptureSourceTest, TheViewerItselfAndNoWindowAreRefused) {
    RECT view;
    GetWindowRect(View(), &view);
    HWND own = CreateWindowExA(WS_EX_TOPMOST, "Static", "own", WS_POPUP | WS_VISIBLE, 900, 100, 80,
                               80, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    PumpMessages(100);
    const POINT points[] = {{view.left + 20, view.top + 20}, {920, 120}};
    for (const POINT& p : points) {
        EXPECT_EQ(PickAt(p), static_cast<int>(PickVerdict::kRefuseViewer)) << p.x << "," << p.y;
        EXPECT_EQ(g_state.sourceWindow, nullptr);
        EXPECT_EQ(g_state.picking, 0);
    }
    DestroyWindow(own);
}

TEST_F(CaptureSourceTest, KeyGEscapeAndTheMenuEndAPickOrReturnToTheBrowser) {
    g_state.offsetX = 5;
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
    EXPECT_EQ(g_state.picking, 1);
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);  // G again cancels
    EXPECT_EQ(g_state.picking, 0);
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
    SendMessageA(main_, WM_COMMAND, IDM_RESET, 0);  // Escape reaching the commands cancels too
    EXPECT_EQ(g_state.picking, 0);
    EXPECT_EQ(g_state.offsetX, 5);  // and resets nothing
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
    SendMessageA(main_, WM_SOURCE_PICK_CANCEL, 0, 0);  // what the keyboard hook posts
    EXPECT_EQ(g_state.picking, 0);
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
    SendMessageA(main_, WM_COMMAND, IDM_BROWSER_SOURCE, 0);
    EXPECT_EQ(g_state.picking, 0);
    // A click after the pick has ended picks nothing.
    EXPECT_EQ(FinishWindowPick(POINT{10, 10}), static_cast<int>(PickVerdict::kNothing));

    // With another window as the source, G and the menu item return to the browser.
    HWND other = reinterpret_cast<HWND>(main_);
    for (int command : {IDM_PICK_SOURCE, IDM_BROWSER_SOURCE}) {
        SetCaptureSource(g_state, reinterpret_cast<HWND__*>(other));
        SendMessageA(main_, WM_COMMAND, command, 0);
        EXPECT_EQ(g_state.sourceWindow, nullptr) << command;
        EXPECT_EQ(g_state.picking, 0) << command;
    }
    EXPECT_EQ(g_state.offsetX, 5);
}

namespace {
// The screen's pixels in a rectangle.
DibImage ScreenShot(int x, int y, int width, int height) {
    DibImage shot = CreateDibImage(width, height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen, reinterpret_cast<const BITMAPINFO*>(shot),
                                       DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    BitBlt(memory, 0, 0, width, height, screen, x, y, SRCCOPY);
    SelectObject(memory, old);
    GetDIBits(memory, section, 0, static_cast<UINT>(height), GetDibBits(shot),
              reinterpret_cast<BITMAPINFO*>(shot), DIB_RGB_COLORS);
    DeleteObject(section);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return shot;
}

// The frame holds the picture's part from (left, top), of its own size.
bool FrameShowsPart(DibImage frame, int left, int top, int width, int height) {
    if (frame == nullptr || GetDibWidth(frame) != width || GetDibHeight(frame) != height) {
        return false;
    }
    for (int row = 0; row < height; ++row) {
        const uint8_t* line = GetDibBits(frame) + DibStride(width) * (height - 1 - row);
        for (int column = 0; column < width; ++column) {
            for (int c = 0; c < 3; ++c) {
                if (line[column * 3 + c] != PicturePixel(left + column, top + row, c)) return false;
            }
        }
    }
    return true;
}

// Wine puts what a window painted on the screen a little later: whether
// `shows` becomes true within a second.
template <typename Check>
bool SoonOnScreen(Check shows) {
    for (int waited = 0; waited < 1000; waited += 20) {
        if (shows()) return true;
        PumpMessages(20);
    }
    return shows();
}

void DragInView(POINT from, POINT to) {
    SendMessageA(View(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    SendMessageA(View(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    SendMessageA(View(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}
}  // namespace

// A picked window smaller than the view: T shows its whole frame at the view's
// corner, one to one, so that the rectangle dragged there is the part of the
// window that is then read; a rectangle dragged past the window is cut to it.
TEST_F(CaptureSourceTest, TheCaptureAreaIsChosenOnThePickedWindowsOwnPixels) {
    PictureWindow picture("Area picture", 700, 520);
    ASSERT_NE(picture.window(), nullptr);
    g_state.stereoMode = kModeSideBySide;
    ASSERT_EQ(PickAt(POINT{picture.ClientOrigin().x + 5, picture.ClientOrigin().y + 5}),
              static_cast<int>(PickVerdict::kAccept));
    Tick();
    POINT view = {0, 0};
    ClientToScreen(View(), &view);
    RECT client;
    GetClientRect(View(), &client);
    ASSERT_GT(client.right, kPictureWidth);
    ASSERT_GT(client.bottom, kPictureHeight);

    struct Case {
        POINT from, to;
        Rect read;
    };
    const Case cases[] = {
        {{20, 10}, {70, 40}, {20, 10, 70, 40}},
        {{100, 50}, {30, 20}, {30, 20, 100, 50}},                         // dragged up and left
        {{90, 30}, {300, 200}, {90, 30, kPictureWidth, kPictureHeight}},  // past the window
    };
    for (const Case& c : cases) {
        SendMessageA(main_, WM_COMMAND, IDM_SET_AREA, 0);
        UpdateWindow(View());
        EXPECT_TRUE(SoonOnScreen([&] {
            DibImage shown = ScreenShot(view.x, view.y, kPictureWidth, kPictureHeight);
            const bool same = FrameShowsPart(shown, 0, 0, kPictureWidth, kPictureHeight);
            FreeDibImage(shown);
            return same;
        }));
        DragInView(c.from, c.to);
        EXPECT_EQ(g_state.selection, kSelectionSet);
        Tick();
        EXPECT_TRUE(FrameShowsPart(g_state.viewImage.get(), c.read.left, c.read.top,
                                   RectWidth(c.read), RectHeight(c.read)))
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
    }
}

// A pick during the choice of a capture area (T): the new source drops that
// choice, and the view goes live again.
TEST_F(CaptureSourceTest, APickDuringTheChoiceOfAnAreaBringsTheLivePictureBack) {
    PictureWindow picture("Live picture", 700, 520);
    ASSERT_NE(picture.window(), nullptr);
    g_state.stereoMode = kModeSideBySide;
    SendMessageA(main_, WM_COMMAND, IDM_SET_AREA, 0);
    ASSERT_EQ(g_state.selection, kSelectionArmed);
    ASSERT_FALSE(CaptureTimerIsSet());
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
    ASSERT_EQ(g_state.picking, 1);
    const POINT inside = {picture.ClientOrigin().x + 10, picture.ClientOrigin().y + 10};
    SendMessageA(main_, WM_SOURCE_PICKED, static_cast<WPARAM>(inside.x),
                 static_cast<LPARAM>(inside.y));
    EXPECT_EQ(g_state.sourceWindow, reinterpret_cast<HWND__*>(picture.window()));
    EXPECT_EQ(g_state.selection, kSelectionNone);
    EXPECT_TRUE(CaptureTimerIsSet());
    EXPECT_TRUE(FrameShowsThePicture(g_state.viewImage.get()));
}

// While a pick is armed the view says what to do and the pointer over it is a
// crosshair; both go with the pick.
TEST_F(CaptureSourceTest, AnArmedPickShowsItsHintAndTheCrosshair) {
    const LPARAM overClient = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // White text on black at the view's top-left, over whatever the frame is
    // (here the browser area's plain white).
    const auto hintShown = [] {
        POINT view = {0, 0};
        ClientToScreen(View(), &view);
        DibImage strip = ScreenShot(view.x + 8, view.y + 8, 160, 12);
        int white = 0;
        int black = 0;
        for (int row = 0; row < 12; ++row) {
            const uint8_t* line = GetDibBits(strip) + DibStride(160) * row;
            for (int column = 0; column < 160; ++column) {
                const uint8_t* p = line + column * 3;
                if (p[0] == 255 && p[1] == 255 && p[2] == 255) ++white;
                if (p[0] == 0 && p[1] == 0 && p[2] == 0) ++black;
            }
        }
        FreeDibImage(strip);
        return white > 50 && black > 50;
    };
    SendMessageA(main_, WM_COMMAND, IDM_PICK_SOURCE, 0);
    ASSERT_EQ(g_state.picking, 1);
    Tick();
    EXPECT_TRUE(SoonOnScreen(hintShown));
    EXPECT_EQ(SendMessageA(View(), WM_SETCURSOR, reinterpret_cast<WPARAM>(View()), overClient),
              TRUE);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_CROSS));

    SendMessageA(main_, WM_SOURCE_PICK_CANCEL, 0, 0);
    EXPECT_EQ(g_state.picking, 0);
    Tick();
    EXPECT_TRUE(SoonOnScreen([&] { return !hintShown(); }));
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    SendMessageA(View(), WM_SETCURSOR, reinterpret_cast<WPARAM>(View()), overClient);
    EXPECT_NE(GetCursor(), LoadCursor(nullptr, IDC_CROSS));
}
