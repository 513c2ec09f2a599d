// A fixture for tests of the zoom and the compose chain: holds the zoom
// settings that a test hands to the pipeline, and checks that every image block
// made during the test was freed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "capture/dib_alloc.h"
#include "imaging/zoom.h"

class ImagingTest : public ::testing::Test {
   protected:
    void SetUp() override { liveAtStart_ = LiveDibBlocks(); }
    void TearDown() override {
        FailDibAllocationAfter(0);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_) << "image blocks leaked";
    }
    void Set(int32_t zoom, int32_t doubleWidth, int32_t doubleHeight) {
        zoom_ = ZoomSettings{zoom, doubleWidth, doubleHeight};
    }
    long liveAtStart_ = 0;
    ZoomSettings zoom_;
};
