#include <gtest/gtest.h>

#include "app/commands.h"

TEST(Zoom, WorkedValues) {
    struct Case {
        int command, zoom, fit, want;
    };
    const Case cases[] = {
        {IDM_ZOOM_UP, 100, 0, 100},
        {IDM_ZOOM_UP, 50, 0, 55},
        {IDM_ZOOM_UP, 9, 0, 10},
        {IDM_ZOOM_UP, 5, 0, 6},
        {IDM_ZOOM_UP, 1, 0, 2},
        {IDM_ZOOM_DOWN, 100, 0, 90},
        {IDM_ZOOM_DOWN, 1, 0, 1},
        {IDM_ZOOM_DOWN, 2, 0, 1},
        {IDM_ZOOM_UP, 380, 400, 400},
        {IDM_ZOOM_UP, 100, 400, 110},
        {IDM_FIT, 37, 400, 400},
        {IDM_FIT, 37, 0, 100},
        {IDM_REAL_SIZE, 37, 400, 100},
        {IDM_ZOOM_UP, 2147483647, 0, 100},
        {IDM_ZOOM_DOWN, 2147483647, 0, 1952257860},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NextZoom(c.command, c.zoom, c.fit), c.want)
            << c.command << " from " << c.zoom << " fit " << c.fit;
    }
}

TEST(Zoom, FitFromTheCaptureArea) {
    ViewerState s;
    s.browserArea = {0, 0, 800, 600};
    s.captureArea = {10, 100, 300, 250};  // 150 high
    s.selection = kSelectionSet;
    EXPECT_EQ(FitZoom(s), 400);
    s.zoomPercent = 380;
    ZoomCommand(s, IDM_ZOOM_UP);
    EXPECT_EQ(s.zoomPercent, 400);
    // A restored area without height has no fit: behave as without an area.
    for (int bottom : {100, 99, -2147483647}) {
        s.captureArea.bottom = bottom;
        EXPECT_EQ(FitZoom(s), 0);
        s.zoomPercent = 100;
        ZoomCommand(s, IDM_ZOOM_UP);
        EXPECT_EQ(s.zoomPercent, 100);
        ZoomCommand(s, IDM_FIT);
        EXPECT_EQ(s.zoomPercent, 100);
    }
    s.selection = kSelectionNone;
    s.captureArea.bottom = 250;
    EXPECT_EQ(FitZoom(s), 0);
}

TEST(Zoom, SwitchesDetectionOffAndErases) {
    ViewerState s;
    s.autoDetect = 1;
    s.selection = kSelectionSet;
    ZoomCommand(s, IDM_ZOOM_DOWN);
    EXPECT_EQ(s.autoDetect, 0);
    EXPECT_EQ(s.selection, 0);
    EXPECT_EQ(s.eraseNext, 1);
    EXPECT_EQ(s.zoomPercent, 90);
}

TEST(Commands, OffsetStepSigns) {
    ViewerState s;
    StepOffset(s, IDM_OFFSET_LEFT);
    EXPECT_EQ(s.offsetX, 1);
    StepOffset(s, IDM_OFFSET_RIGHT);
    StepOffset(s, IDM_OFFSET_RIGHT);
    EXPECT_EQ(s.offsetX, -1);
    StepOffset(s, IDM_OFFSET_UP);
    EXPECT_EQ(s.offsetY, -1);
    StepOffset(s, IDM_OFFSET_DOWN);
    StepOffset(s, IDM_OFFSET_DOWN);
    EXPECT_EQ(s.offsetY, 1);
    EXPECT_EQ(s.eraseNext, 1);
    // Held keys stop far short of overflow.
    s.offsetX = 65535;
    StepOffset(s, IDM_OFFSET_LEFT);
    EXPECT_EQ(s.offsetX, 65535);
}

TEST(Commands, DoublingExcludesTheOther) {
    ViewerState s;
    ToggleDoubleWidth(s);
    EXPECT_EQ(s.doubleWidth, 1);
    ToggleDoubleHeight(s);
    EXPECT_EQ(s.doubleHeight, 1);
    EXPECT_EQ(s.doubleWidth, 0);
    ToggleDoubleWidth(s);
    EXPECT_EQ(s.doubleWidth, 1);
    EXPECT_EQ(s.doubleHeight, 0);
    ToggleDoubleWidth(s);
    EXPECT_EQ(s.doubleWidth, 0);
    EXPECT_EQ(s.doubleHeight, 0);
    // A restored 2 toggles to 1, a 1 to 0.
    s.swapEyes = 2;
    ToggleSwapEyes(s);
    EXPECT_EQ(s.swapEyes, 1);
    ToggleSwapEyes(s);
    EXPECT_EQ(s.swapEyes, 0);
}

TEST(Commands, StopDetectionVariants) {
    ViewerState s;
    s.selection = kSelectionSet;
    ToggleSwapEyes(s);  // detection off: nothing but the toggle
    EXPECT_EQ(s.selection, kSelectionSet);
    EXPECT_EQ(s.eraseNext, 0);
    s.autoDetect = 1;
    ToggleSwapEyes(s);
    EXPECT_EQ(s.autoDetect, 0);
    EXPECT_EQ(s.selection, 0);
    EXPECT_EQ(s.eraseNext, 1);

    ViewerState t;
    t.autoDetect = 1;
    t.selection = kSelectionSet;
    EXPECT_EQ(SelectStereoMode(t, 1005), 5);
    EXPECT_EQ(t.autoDetect, 0);
    EXPECT_EQ(t.selection, 0);
    EXPECT_EQ(t.eraseNext, 1);
}

TEST(Commands, ResetClearsThePicture) {
    ViewerState s;
    s.autoDetect = 1;
    s.selection = kSelectionSet;
    s.offsetX = 4;
    s.offsetY = -2;
    s.zoomPercent = 250;
    s.detection.detectedArea = {1, 2, 300, 400};
    ResetView(s);
    EXPECT_EQ(s.autoDetect, 0);
    EXPECT_EQ(s.selection, 0);
    EXPECT_EQ(s.offsetX, 0);
    EXPECT_EQ(s.offsetY, 0);
    EXPECT_EQ(s.zoomPercent, 100);
    EXPECT_EQ(s.eraseNext, 1);
    EXPECT_EQ(s.captureArea, Rect{});  // the detected area is not adopted
}
