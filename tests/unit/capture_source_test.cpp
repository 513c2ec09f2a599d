// The source of the frames: readings of a picked window applied to the state,
// the whole area and its place on the screen, the pick's verdict, the status
// line's name of the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "capture/capture.h"
#include "capture/capture_source.h"
#include "capture/status_text.h"

namespace {
HWND__* const kPicked = reinterpret_cast<HWND__*>(uintptr_t{0x10010});

SourceWindowReading Reading(bool exists, bool minimised, int32_t x, int32_t y, int32_t w,
                            int32_t h) {
    SourceWindowReading r;
    r.exists = exists;
    r.minimised = minimised;
    r.clientOrigin = Point{x, y};
    r.clientWidth = w;
    r.clientHeight = h;
    return r;
}

ViewerState PickedState() {
    ViewerState s;
    s.browserArea = Rect{0, 0, 800, 300};
    SetCaptureSource(s, kPicked);
    s.eraseNext = 0;
    return s;
}
}  // namespace

TEST(CaptureSource, ReadingsOfThePickedWindowOneTickAfterAnother) {
    // Each row starts from the state the row before left.
    struct Step {
        const char* what;
        SourceWindowReading reading;
        bool stillPicked;
        Rect area;
        Point origin;
        int32_t minimised;
        int32_t erase;
    };
    const Step steps[] = {
        {"first reading, on a monitor left of the primary one",
         Reading(true, false, -1200, -40, 640, 480),
         true,
         {0, 0, 640, 480},
         {-1200, -40},
         0,
         1},
        {"the same again",
         Reading(true, false, -1200, -40, 640, 480),
         true,
         {0, 0, 640, 480},
         {-1200, -40},
         0,
         0},
        {"moved",
         Reading(true, false, 300, 500, 640, 480),
         true,
         {0, 0, 640, 480},
         {300, 500},
         0,
         0},
        {"resized",
         Reading(true, false, 300, 500, 320, 200),
         true,
         {0, 0, 320, 200},
         {300, 500},
         0,
         1},
        {"minimised: no area, the origin stays",
         Reading(true, true, -32000, -32000, 160, 24),
         true,
         {},
         {300, 500},
         1,
         1},
        {"still minimised",
         Reading(true, true, -32000, -32000, 160, 24),
         true,
         {},
         {300, 500},
         1,
         0},
        {"restored",
         Reading(true, false, 300, 500, 320, 200),
         true,
         {0, 0, 320, 200},
         {300, 500},
         0,
         1},
        {"no client area", Reading(true, false, 10, 10, 0, 200), true, {}, {300, 500}, 0, 1},
        {"closed: back to the browser",
         Reading(false, false, 0, 0, 0, 0),
         false,
         {},
         {300, 500},
         0,
         1},
        {"the browser ignores readings",
         Reading(true, false, 5, 5, 50, 50),
         false,
         {},
         {300, 500},
         0,
         0},
    };
    ViewerState s = PickedState();
    for (const Step& step : steps) {
        s.eraseNext = 0;
        ApplySourceReading(s, step.reading);
        EXPECT_EQ(s.sourceWindow != nullptr, step.stillPicked) << step.what;
        EXPECT_EQ(s.sourceArea, step.area) << step.what;
        EXPECT_EQ(s.sourceOrigin.x, step.origin.x) << step.what;
        EXPECT_EQ(s.sourceOrigin.y, step.origin.y) << step.what;
        EXPECT_EQ(s.sourceMinimised, step.minimised) << step.what;
        EXPECT_EQ(s.eraseNext, step.erase) << step.what;
    }
}

TEST(CaptureSource, ChangingTheSourceDropsTheAreaAndTheDetectionButKeepsTheView) {
    for (HWND__* window : {kPicked, static_cast<HWND__*>(nullptr)}) {
        ViewerState s;
        s.selection = kSelectionSet;
        s.captureArea = Rect{10, 20, 110, 220};
        s.autoDetect = 1;
        s.stereoMode = 5;
        s.offsetX = 7;
        s.offsetY = -2;
        s.zoomPercent = 150;
        s.swapEyes = 1;
        s.sourceMinimised = 1;
        std::strcpy(s.sourceTitle, "old");
        s.sourceArea = Rect{0, 0, 9, 9};
        SetCaptureSource(s, window);
        EXPECT_EQ(s.sourceWindow, window);
        EXPECT_EQ(s.selection, kSelectionNone);
        EXPECT_EQ(s.autoDetect, 0);
        EXPECT_EQ(s.eraseNext, 1);
        EXPECT_EQ(s.sourceArea, Rect{});
        EXPECT_EQ(s.sourceMinimised, 0);
        EXPECT_STREQ(s.sourceTitle, "");
        EXPECT_EQ(s.stereoMode, 5);
        EXPECT_EQ(s.offsetX, 7);
        EXPECT_EQ(s.offsetY, -2);
        EXPECT_EQ(s.zoomPercent, 150);
        EXPECT_EQ(s.swapEyes, 1);
    }
}

TEST(CaptureSource, WholeAreaCaptureRectAndScreenRect) {
    ViewerState s;
    s.browserArea = Rect{0, 0, 800, 300};
    s.sourceOrigin = Point{8, 330};
    EXPECT_EQ(WholeSourceArea(s), (Rect{0, 0, 800, 300}));
    EXPECT_EQ(CaptureRect(s, 1), (Rect{0, 0, 800, 300}));
    EXPECT_EQ(SourceScreenRect(s), (Rect{8, 330, 808, 630}));

    SetCaptureSource(s, kPicked);
    ApplySourceReading(s, Reading(true, false, -1600, -300, 1024, 768));
    EXPECT_EQ(WholeSourceArea(s), (Rect{0, 0, 1024, 768}));
    EXPECT_EQ(SourceScreenRect(s), (Rect{-1600, -300, -576, 468}));
    // A capture area chosen on the picked window is cut from its frame, and
    // never reaches beyond its client area.
    s.selection = kSelectionSet;
    struct Cut {
        Rect chosen;
        Rect read;
    };
    const Cut cuts[] = {
        {{100, 50, 400, 250}, {100, 50, 400, 250}},
        {{0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {{900, 700, 1300, 900}, {900, 700, 1024, 768}},  // dragged past the corner
        {{-20, -10, 30, 40}, {0, 0, 30, 40}},            // a favorite's area left of it
        {{1024, 0, 1100, 100}, {}},                      // wholly beside it
        {{-2147483647, -5, 2147483647, 5}, {0, 0, 1024, 5}},
        {{50, 50, 50, 90}, {}},
    };
    for (const Cut& c : cuts) {
        s.captureArea = c.chosen;
        EXPECT_EQ(CaptureRect(s, 1), c.read) << c.chosen.left << "," << c.chosen.top;
        EXPECT_EQ(CaptureRect(s, 0), (Rect{0, 0, 1024, 768}));
    }
    s.captureArea = Rect{100, 50, 400, 250};
    s.autoDetect = 1;
    EXPECT_EQ(CaptureRect(s, 1), (Rect{0, 0, 1024, 768}));
    // The browser's own area is read as chosen, as it always was.
    SetCaptureSource(s, nullptr);
    s.selection = kSelectionSet;
    s.captureArea = Rect{700, 200, 900, 400};
    EXPECT_EQ(CaptureRect(s, 1), (Rect{700, 200, 900, 400}));
    SetCaptureSource(s, kPicked);
    ApplySourceReading(s, Reading(true, false, -1600, -300, 1024, 768));

    s.autoDetect = 0;
    ApplySourceReading(s, Reading(true, true, 0, 0, 0, 0));
    // Minimised: no frame, a chosen capture area included.
    EXPECT_EQ(CaptureRect(s, 0), Rect{});
    EXPECT_EQ(CaptureRect(s, 1), Rect{});
    EXPECT_EQ(SourceScreenRect(s), (Rect{-1600, -300, -1600, -300}));
}

TEST(CaptureSource, KeyGArmsCancelsOrReturns) {
    ViewerState s;
    EXPECT_EQ(SourceKeyActionFor(s), SourceKeyAction::kArmPick);
    s.picking = 1;
    EXPECT_EQ(SourceKeyActionFor(s), SourceKeyAction::kCancelPick);
    s.picking = 0;
    SetCaptureSource(s, kPicked);
    EXPECT_EQ(SourceKeyActionFor(s), SourceKeyAction::kReturnToBrowser);
    s.picking = 1;  // a new pick while a window is the source: G cancels it first
    EXPECT_EQ(SourceKeyActionFor(s), SourceKeyAction::kCancelPick);
}

TEST(CaptureSource, PickVerdicts) {
    struct Case {
        bool found;
        bool desktop;
        uint32_t process;
        PickVerdict verdict;
    };
    const Case cases[] = {
        {true, false, 200, PickVerdict::kAccept}, {true, false, 100, PickVerdict::kRefuseViewer},
        {true, true, 100, PickVerdict::kNothing}, {true, true, 300, PickVerdict::kNothing},
        {false, false, 0, PickVerdict::kNothing}, {true, false, 0, PickVerdict::kAccept},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgePick(c.found, c.desktop, c.process, 100), c.verdict)
            << c.found << c.desktop << " " << c.process;
    }
}

TEST(CaptureSource, TheWindowsNameInTheStatusLine) {
    const char kMinimised[] = "%s (minimized)";
    const char kUntitled[] = "(untitled window)";
    struct Case {
        std::string title;
        bool minimised;
        size_t size;
        std::string name;
    };
    const Case cases[] = {
        {"Stereo photos - Browser", false, 64, "Stereo photos - Browser"},
        {"Stereo photos - Browser", true, 64, "Stereo photos - Browser (minimized)"},
        {"", false, 64, "(untitled window)"},
        {"", true, 64, "(untitled window) (minimized)"},
        {"100% %s %d", true, 64, "100% %s %d (minimized)"},  // a title is text, not a format
        {std::string(300, 't'), false, 256, std::string(255, 't')},
        {std::string(300, 't'), true, 256, std::string(255, 't')},
        {"abc", true, 6, "abc ("},
    };
    for (const Case& c : cases) {
        char out[300];
        std::memset(out, '#', sizeof out);
        FormatSourceName(c.title.c_str(), c.minimised, kMinimised, kUntitled, out, c.size);
        EXPECT_EQ(std::string(out), c.name) << c.title.substr(0, 20);
        EXPECT_EQ(out[c.size], '#');  // nothing past the buffer
    }
}

TEST(CaptureSource, StatusLineNamesThePickedWindowWhereTheAddressWas) {
    ViewerState s;
    std::strcpy(s.currentUrl, "http://127.0.0.1/x.html");
    char out[kStatusTextSize];
    const char kStatus[] = "%s (dx=%d,dy=%d,%s,zoom=%d,rev=%d)";
    FormatStatusText(s, kStatus, "", "Mirror", out, sizeof out);
    EXPECT_STREQ(out, "http://127.0.0.1/x.html (dx=0,dy=0,Mirror,zoom=100,rev=0)");
    SetCaptureSource(s, kPicked);
    std::strcpy(s.sourceTitle, "Photos (minimized)");
    FormatStatusText(s, kStatus, "", "Mirror", out, sizeof out);
    EXPECT_STREQ(out, "Photos (minimized) (dx=0,dy=0,Mirror,zoom=100,rev=0)");
    SetCaptureSource(s, nullptr);
    FormatStatusText(s, kStatus, "", "Mirror", out, sizeof out);
    EXPECT_STREQ(out, "http://127.0.0.1/x.html (dx=0,dy=0,Mirror,zoom=100,rev=0)");
}
