// Fit to window in full screen: the target height is the monitor's, and the
// whole browser area stands in for a capture area that is not set.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/commands.h"

TEST(FullScreenFit, TheMonitorsHeightIsTheTarget) {
    struct Case {
        const char* name;
        int fullScreen, selection;
        Rect capture, monitor;
        int fit;
    };
    const Rect tv = {1920, 0, 3840, 1080};
    const Case cases[] = {
        // In the window a capture area fills the view's 300 rows; without one, no fit.
        {"window, area 150 high", 0, kSelectionSet, {10, 100, 300, 250}, tv, 200},
        {"window, no area", 0, kSelectionNone, {10, 100, 300, 250}, tv, 0},
        // Full screen: the area, or else the whole 300-row browser area, fills 1080 rows.
        {"full screen, area 150 high", 1, kSelectionSet, {10, 100, 300, 250}, tv, 720},
        {"full screen, no area", 1, kSelectionNone, {10, 100, 300, 250}, tv, 360},
        {"full screen, 4K TV above the primary",
         1,
         kSelectionSet,
         {0, 0, 400, 300},
         {-1000, -2160, 2840, 0},
         720},
        {"full screen, area without height", 1, kSelectionSet, {0, 50, 400, 50}, tv, 0},
        {"full screen while choosing an area", 1, kSelectionArmed, {0, 0, 10, 10}, tv, 360},
    };
    for (const Case& c : cases) {
        ViewerState s;
        s.browserArea = {0, 0, 800, 300};
        s.fullScreen = c.fullScreen;
        s.selection = c.selection;
        s.captureArea = c.capture;
        s.fullScreenMonitor = c.monitor;
        EXPECT_EQ(FitZoom(s), c.fit) << c.name;
        s.zoomPercent = 37;
        ZoomCommand(s, IDM_FIT);
        EXPECT_EQ(s.zoomPercent, c.fit > 0 ? c.fit : 100) << c.name;
    }
}

TEST(FullScreenFit, APickedWindowStandsInForTheBrowserArea) {
    HWND__* const picked = reinterpret_cast<HWND__*>(uintptr_t{0x10010});
    struct Case {
        const char* name;
        Rect sourceArea;  // the picked window's client area as the last tick read it
        int selection;
        int fit;
    };
    const Case cases[] = {
        {"no area: the window's 540 rows fill 1080", {0, 0, 640, 540}, kSelectionNone, 200},
        {"a capture area on it, 150 high", {0, 0, 640, 540}, kSelectionSet, 720},
        {"minimised: nothing to fit", {}, kSelectionNone, 0},
    };
    for (const Case& c : cases) {
        ViewerState s;
        s.browserArea = {0, 0, 800, 300};
        s.fullScreen = 1;
        s.fullScreenMonitor = {1920, 0, 3840, 1080};
        s.sourceWindow = picked;
        s.sourceArea = c.sourceArea;
        s.selection = c.selection;
        s.captureArea = {10, 100, 300, 250};
        EXPECT_EQ(FitZoom(s), c.fit) << c.name;
    }
}
