// Fixtures for tests of images, the zoom and the compose chain.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "base/dib_alloc.h"
#include "base/dib_image.h"
#include "imaging/zoom.h"

// Checks that every image block made during the test was freed, and switches
// the allocation hooks off after it.
class ImageLeakTest : public ::testing::Test {
   protected:
    void SetUp() override { liveAtStart_ = LiveDibBlocks(); }
    void TearDown() override {
        FailDibAllocationAfter(0);
        FillUnclearedDibBlocks(-1);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_) << "image blocks leaked";
    }
    long liveAtStart_ = 0;
};

// Also holds the zoom settings that a test hands to the pipeline.
class ImagingTest : public ImageLeakTest {
   protected:
    void Set(int32_t zoom, int32_t doubleWidth, int32_t doubleHeight) {
        zoom_ = ZoomSettings{zoom, doubleWidth, doubleHeight};
    }
    ZoomSettings zoom_;
};

// A frame of random pixels (the rows' padding stays zero).
inline DibOwner RandomFrame(std::mt19937& rng, int width, int height) {
    DibOwner frame(CreateDibImage(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x)
            GetDibBits(frame)[y * DibStride(width) + x] = static_cast<uint8_t>(rng());
    }
    return frame;
}
