// Save picture: the WIC writer's pixels read back through the tools' readers,
// and the command run for real, its Save As dialog and message boxes answered
// from a thread timer (the modal loop keeps the call until they close).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <wincodec.h>

#include "app/save_picture_win.h"
#include "capture/picture_writer_win.h"
#include "main_window_fixture.h"
#include "tools/picture_file.h"

namespace {

namespace fs = std::filesystem;

const char kCaption[] = "Save picture";

std::wstring Wide(const std::string& s) {
    return std::wstring(s.begin(), s.end());
}

DibImage RandomImage(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    DibImage image = CreateDibImage(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 3 * width; ++x) DibPixel(image, 0, y)[x] = static_cast<uint8_t>(rng());
    return image;
}

bool SamePixels(DibImage a, DibImage b) {
    if (a == nullptr || b == nullptr) return false;
    if (GetDibWidth(a) != GetDibWidth(b) || GetDibHeight(a) != GetDibHeight(b)) return false;
    return std::memcmp(GetDibBits(a), GetDibBits(b),
                       static_cast<size_t>(DibStride(GetDibWidth(a)) * GetDibHeight(a))) == 0;
}

DibImage ReadBack(const std::string& path, PictureFormat* format) {
    DibImage image = nullptr;
    std::string problem;
    EXPECT_TRUE(ReadPictureFile(path.c_str(), &image, format, &problem)) << path << ": " << problem;
    return image;
}

class SavePictureTest : public MainWindowTest {
   protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        dir_ = fs::temp_directory_path() / ("tarven_save_" + std::to_string(GetTickCount()) + "_" +
                                            std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        g_state.viewImage.reset();
        MainWindowTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir_, ec);
        CoUninitialize();
    }
    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(SavePictureTest, WicWritesThePixelsUnchanged) {
    const struct {
        const wchar_t* extension;
        const GUID* container;
        PictureFormat format;
    } kinds[] = {{L".png", &GUID_ContainerFormatPng, PictureFormat::kPng},
                 {L".bmp", &GUID_ContainerFormatBmp, PictureFormat::kBmp}};
    for (const auto& kind : kinds) {
        for (const int width : {1, 2, 3, 5, 37, 64}) {
            SCOPED_TRACE(std::to_string(width));
            DibImage image = RandomImage(width, 7 + width % 5, static_cast<uint32_t>(width));
            const std::string path = PathOf("p" + std::to_string(width)) +
                                     std::string(kind.extension, kind.extension + 4);
            ASSERT_EQ(WriteDibWithWic(Wide(path).c_str(), image, *kind.container, 0.95f), S_OK);
            PictureFormat format = PictureFormat::kJpeg;
            DibImage back = ReadBack(path, &format);
            EXPECT_EQ(format, kind.format);
            EXPECT_TRUE(SamePixels(back, image));
            FreeDibImage(back);
            FreeDibImage(image);
        }
    }
}

TEST_F(SavePictureTest, WicJpegIsCloseAndFailuresAreReported) {
    DibImage image = CreateDibImage(48, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            uint8_t* p = DibPixel(image, x, y);
            p[0] = static_cast<uint8_t>(60 + 3 * x);
            p[1] = static_cast<uint8_t>(40 + 4 * y);
            p[2] = 180;
        }
    const std::string path = PathOf("smooth.jpg");
    ASSERT_EQ(WriteDibWithWic(Wide(path).c_str(), image, GUID_ContainerFormatJpeg, 0.95f), S_OK);
    PictureFormat format = PictureFormat::kBmp;
    DibImage back = ReadBack(path, &format);
    EXPECT_EQ(format, PictureFormat::kJpeg);
    ASSERT_NE(back, nullptr);
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48 * 3; ++x)
            worst = std::max(worst, std::abs(DibPixel(back, 0, y)[x] - DibPixel(image, 0, y)[x]));
    EXPECT_LE(worst, 12);
    FreeDibImage(back);

    const std::string nowhere = PathOf("no-such-folder\\x.png");
    EXPECT_TRUE(
        FAILED(WriteDibWithWic(Wide(nowhere).c_str(), image, GUID_ContainerFormatPng, 0.95f)));
    DibImage empty = CreateDibImage(5, 0);
    EXPECT_EQ(WriteDibWithWic(Wide(PathOf("e.png")).c_str(), empty, GUID_ContainerFormatPng, 0.95f),
              E_INVALIDARG);
    FreeDibImage(empty);
    FreeDibImage(image);
}

// --- the command, answered from a thread timer --------------------------------

// Calls `step` with the visible "Save picture" window of this thread every 10 ms
// until it returns true; gives up after 5 s by cancelling whatever is open.
class Answerer {
   public:
    explicit Answerer(std::function<bool(HWND)> step) : step_(std::move(step)) {
        current_ = this;
        timer_ = SetTimer(nullptr, 0, 10, Tick);
    }
    ~Answerer() {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    bool done() const { return done_; }

   private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Answerer* a = current_;
        if (a == nullptr || a->done_ || a->busy_) return;
        a->busy_ = true;
        HWND w = FindWindowA("#32770", kCaption);
        if (++a->ticks_ > 500) {
            if (w != nullptr) PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        } else if (w != nullptr && IsWindowVisible(w) &&
                   GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId()) {
            a->done_ = a->step_(w);
        }
        a->busy_ = false;
    }
    static Answerer* current_;
    std::function<bool(HWND)> step_;
    UINT_PTR timer_ = 0;
    int ticks_ = 0;
    bool done_ = false;
    bool busy_ = false;
};
Answerer* Answerer::current_ = nullptr;

// The texts of a dialog's static controls, joined.
std::string StaticTexts(HWND dialog) {
    std::string all;
    for (HWND c = FindWindowExA(dialog, nullptr, "Static", nullptr); c != nullptr;
         c = FindWindowExA(dialog, c, "Static", nullptr)) {
        char text[512] = "";
        GetWindowTextA(c, text, sizeof text);
        all += text;
    }
    return all;
}

// The Save As dialog's file name box (an edit, or the combo box of the
// Explorer-style template on Windows).
HWND FileNameBox(HWND dialog) {
    for (const int id : {1148 /* cmb13 */, 1152 /* edt1 */}) {
        HWND box = GetDlgItem(dialog, id);
        if (box != nullptr && IsWindowVisible(box)) return box;
    }
    return nullptr;
}

TEST_F(SavePictureTest, NoPictureOnShowSaysSoWithoutADialog) {
    g_state.viewImage = nullptr;
    std::string text;
    bool fileBox = true;
    Answerer answer([&](HWND w) {
        text = StaticTexts(w);
        fileBox = FileNameBox(w) != nullptr;
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    OnSavePicture(nullptr);
    EXPECT_TRUE(answer.done());
    EXPECT_FALSE(fileBox);
    EXPECT_EQ(text, "There is no picture on show to save.");
}

TEST_F(SavePictureTest, SavesThePictureShownWhenGivenWhileTheCaptureRuns) {
    ASSERT_NE(CreateMain(), nullptr);
    ASSERT_TRUE(PumpMessages(300) == false);
    ASSERT_NE(g_state.viewImage, nullptr) << "the view shows no picture";
    DibImage shown = CopyDibImage(g_state.viewImage.get());
    std::snprintf(g_state.pageTitle, sizeof g_state.pageTitle, "%s", "Pair: \"left\" / right");
    g_state.stereoMode = 5;

    const std::string target = PathOf("saved");  // no extension: PNG, the first type
    std::string suggested;
    // A mark in the picture on show when the dialog opens: a capture that runs
    // behind the dialog replaces the picture, and the mark with it. (The
    // address alone may come back for a block of the same size.)
    const uint8_t kMark[3] = {1, 254, 3};
    DWORD openedAt = 0;
    bool replacedWhileOpen = false;
    Answerer answer([&](HWND w) {
        HWND box = FileNameBox(w);
        if (box == nullptr) return false;
        if (openedAt == 0) {
            char name[MAX_PATH] = "";
            GetWindowTextA(box, name, sizeof name);
            suggested = name;
            if (g_state.viewImage != nullptr) std::memcpy(GetDibBits(g_state.viewImage), kMark, 3);
            openedAt = GetTickCount();
            return false;
        }
        // Let the capture timer tick a few times behind the dialog.
        if (GetTickCount() - openedAt < 300) return false;
        replacedWhileOpen = g_state.viewImage != nullptr &&
                            std::memcmp(GetDibBits(g_state.viewImage), kMark, 3) != 0;
        SetWindowTextA(box, target.c_str());
        PostMessageA(w, WM_COMMAND, IDOK, 0);
        return true;
    });
    OnSavePicture(main_);
    EXPECT_TRUE(answer.done());
    EXPECT_EQ(suggested, "Pair left  right - Dubois Anaglyph");
    EXPECT_TRUE(replacedWhileOpen) << "the capture stopped while the dialog was open";
    PictureFormat format = PictureFormat::kBmp;
    DibImage saved = ReadBack(target + ".png", &format);
    EXPECT_EQ(format, PictureFormat::kPng);
    EXPECT_TRUE(SamePixels(saved, shown));
    EXPECT_FALSE(fs::exists(target + ".png.part"));
    FreeDibImage(saved);
    FreeDibImage(shown);
}

TEST_F(SavePictureTest, FailedWriteNamesFileAndReasonAndLeavesNothing) {
    g_state.viewImage.reset(RandomImage(20, 10, 3));
    const std::string target = PathOf("blocked.bmp");
    // A folder where the temporary file would go: the write cannot begin.
    fs::create_directories(target + ".part");
    std::string message;
    int stage = 0;
    Answerer answer([&](HWND w) {
        if (stage == 0) {
            HWND box = FileNameBox(w);
            if (box == nullptr) return false;
            SetWindowTextA(box, target.c_str());
            PostMessageA(w, WM_COMMAND, IDOK, 0);
            stage = 1;
            return false;
        }
        if (FileNameBox(w) != nullptr) return false;  // the Save As dialog still closing
        message = StaticTexts(w);
        PostMessageA(w, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    OnSavePicture(nullptr);
    EXPECT_TRUE(answer.done());
    const std::string expected = "Cannot save the picture to " + target + ":\n";
    EXPECT_EQ(message.compare(0, expected.size(), expected), 0) << message;
    EXPECT_GT(message.size(), expected.size()) << "no reason given";
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_directory(target + ".part"));
    EXPECT_TRUE(fs::is_empty(target + ".part"));
}

}  // namespace
