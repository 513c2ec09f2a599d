// A fixture for tests of the zoom and the compose chain: sets the zoom fields
// of the viewer state, puts them back afterwards, and checks that every image
// block made during the test was freed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "app/viewer_state.h"
#include "capture/dib_alloc.h"

class ZoomStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveAtStart_ = LiveDibBlocks();
        saved_ = g_state;
        Set(100, 0, 0);
    }
    void TearDown() override {
        g_state.zoomPercent = saved_.zoomPercent;
        g_state.doubleWidth = saved_.doubleWidth;
        g_state.doubleHeight = saved_.doubleHeight;
        g_state.swapEyes = saved_.swapEyes;
        FailDibAllocationAfter(0);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_) << "image blocks leaked";
    }
    static void Set(int32_t zoom, int32_t doubleWidth, int32_t doubleHeight) {
        g_state.zoomPercent = zoom;
        g_state.doubleWidth = doubleWidth;
        g_state.doubleHeight = doubleHeight;
    }
    long liveAtStart_ = 0;
    ViewerState saved_;
};
