#include "imaging/compose_driver.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <utility>

#include "base/dib_alloc.h"
#include "unit/imaging_fixture.h"
#include "imaging/compose.h"
#include "imaging/zoom.h"

namespace {

using ComposeDriverTest = ImagingTest;

ComposeSettings Settings(int32_t offsetX, int32_t offsetY, int32_t mode, int32_t swap = 0) {
    return ComposeSettings{mode, offsetX, offsetY, swap};
}

bool SameImage(const DibOwner& owned, const DibOwner& other) {
    DibImage a = owned.get();
    DibImage b = other.get();
    if (a == nullptr || b == nullptr) return a == b;
    if (GetDibWidth(a) != GetDibWidth(b) || GetDibHeight(a) != GetDibHeight(b)) return false;
    const size_t bytes = DibBlockBytes(GetDibWidth(a), GetDibHeight(a));
    return std::memcmp(a, b, bytes) == 0;
}

TEST(CropOffsetsTest, SplitsAndLimitsTheOffsets) {
    const struct {
        int32_t width, height, dx, dy;
        CropOffsets expected;  // posX, posY, negX, negY
    } cases[] = {
        {400, 300, 0, 0, {0, 0, 0, 0}},
        {400, 300, 15, 0, {15, 0, 0, 0}},
        {400, 300, -15, 7, {0, 7, 15, 0}},
        {400, 300, 0, -295, {0, 0, 0, 290}},
        {400, 300, 0, 290, {0, 290, 0, 0}},
        {400, 300, 391, 0, {390, 0, 0, 0}},
        {400, 300, -390, 0, {0, 0, 390, 0}},
        {400, 300, INT32_MIN, INT32_MAX, {0, 290, 390, 0}},
        {400, 300, INT32_MAX, INT32_MIN, {390, 0, 0, 290}},
        {11, 11, 5, -5, {1, 0, 0, 1}},
        // At or below the margin an offset cannot be kept, and a negative
        // limit must not turn its sign around.
        {10, 10, 1, -1, {0, 0, 0, 0}},
        {6, 5, 3, -2, {0, 0, 0, 0}},
        {0, 0, 4, 4, {0, 0, 0, 0}},
        {-5, INT32_MIN, 4, -4, {0, 0, 0, 0}},
        {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, {0, 0, INT32_MAX - 10, INT32_MAX - 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " by " << c.dx << "," << c.dy);
        const CropOffsets got = ComputeCropOffsets(c.width, c.height, c.dx, c.dy);
        EXPECT_EQ(got.posX, c.expected.posX);
        EXPECT_EQ(got.posY, c.expected.posY);
        EXPECT_EQ(got.negX, c.expected.negX);
        EXPECT_EQ(got.negY, c.expected.negY);
    }
}

TEST_F(ComposeDriverTest, OffsetsAreScaledToTheZoomedFrame) {
    const struct {
        int32_t zoom, doubleWidth, doubleHeight, offsetX, offsetY, dx, dy;
    } cases[] = {
        {100, 0, 0, 0, 0, 0, 0},
        {150, 0, 0, 7, -7, 10, -10},  // 10.5 truncated toward zero
        {100, 1, 0, 5, 5, 10, 5},
        {100, 0, 1, 0, -3, 0, -6},
        {33, 0, 0, 10, -10, 3, -3},
        {100, 3, -1, 5, 5, 10, 10},   // any non-zero flag doubles
        {0, 0, 0, 250, -250, 2, -2},  // a zoom below 1 counts as 1
        {INT32_MAX, 1, 1, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN},
        {INT32_MAX, 0, 0, 100, -100, INT32_MAX, -INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << "% " << c.doubleWidth << "/" << c.doubleHeight
                                        << " offsets " << c.offsetX << "," << c.offsetY);
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        EXPECT_EQ(ScaleOffsetX(c.offsetX, zoom_), c.dx);
        EXPECT_EQ(ScaleOffsetY(c.offsetY, zoom_), c.dy);
    }
}

TEST_F(ComposeDriverTest, NoneGivesNone) {
    EXPECT_EQ(ComposeStereoFrame(nullptr, zoom_, Settings(3, 4, 0)), nullptr);
}

TEST_F(ComposeDriverTest, AtHundredPercentTheFrameItselfIsComposed) {
    std::mt19937 rng(1);
    DibOwner frame = RandomFrame(rng, 24, 9);
    DibOwner expected = ComposeStereoPair(frame.get(), 0, 0, 0, 0, kModeColorAnaglyph, 0);
    // Arm the allocation hook two allocations ahead: if the driver makes only
    // its result, the next allocation after it is the one that fails.
    FailDibAllocationAfter(2);
    DibOwner result =
        ComposeStereoFrame(std::move(frame), zoom_, Settings(0, 0, kModeColorAnaglyph));
    EXPECT_EQ(CreateDibImage(1, 1), nullptr) << "the driver made more than one image";
    EXPECT_TRUE(SameImage(result, expected));
}

// The whole chain against its parts: zoom first, offsets scaled, crop of the
// zoomed frame, then the mode.
TEST_F(ComposeDriverTest, ChainsZoomCropAndMode) {
    std::mt19937 rng(2);
    const struct {
        int32_t zoom, doubleWidth, doubleHeight, offsetX, offsetY, mode, swap;
        int width, height;
    } cases[] = {
        {100, 0, 0, 3, -2, kModeSideBySide, 0, 40, 20},
        {100, 0, 0, -4, 5, kModeMirror, 1, 41, 21},
        {150, 0, 0, 7, 0, kModeDuboisAnaglyph, 0, 40, 20},
        {200, 0, 0, -3, 3, kModeInterlaced, 1, 31, 12},
        {100, 1, 0, 5, 5, kModeSharpLcd, 0, 30, 10},
        {100, 0, 1, 0, -3, kModeDlpCheckerboard, 0, 30, 16},
        {50, 0, 0, 6, 4, kModeColumnInterlace, 0, 60, 40},
        {66, 0, 0, -6, -4, kModeAnaglyph, 1, 61, 41},
        {120, 0, 0, 10, -1000, kModeColorAnaglyph, 0, 40, 20},
        {100, 0, 0, 2, 2, 10, 0, 40, 20},
        {100, 0, 0, 2, 2, -1, 0, 40, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << "% mode " << c.mode << " offsets " << c.offsetX
                                        << "," << c.offsetY);
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        DibOwner frame = RandomFrame(rng, c.width, c.height);
        DibOwner zoomed = ZoomImage(DibOwner(CopyDibImage(frame.get())), zoom_);
        ASSERT_NE(zoomed, nullptr);
        const CropOffsets crop =
            ComputeCropOffsets(GetDibWidth(zoomed), GetDibHeight(zoomed),
                               ScaleOffsetX(c.offsetX, zoom_), ScaleOffsetY(c.offsetY, zoom_));
        DibOwner expected = ComposeStereoPair(zoomed.get(), crop.posX, crop.posY, crop.negX,
                                              crop.negY, c.mode, c.swap);
        DibOwner result = ComposeStereoFrame(std::move(frame), zoom_,
                                             Settings(c.offsetX, c.offsetY, c.mode, c.swap));
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(SameImage(result, expected));
    }
}

TEST_F(ComposeDriverTest, ScaledOffsetCropsTheZoomedHalves) {
    // 100 % with double width: an offset x of 5 is 10 columns of the 80-wide
    // zoomed frame, so each image of mode 3 is 40 - 10 columns wide.
    Set(100, 1, 0);
    std::mt19937 rng(3);
    DibOwner result =
        ComposeStereoFrame(RandomFrame(rng, 40, 12), zoom_, Settings(5, 0, kModeColorAnaglyph));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetDibWidth(result), 30);
    EXPECT_EQ(GetDibHeight(result), 12);
    // An offset y of -3 with double height is 6 rows.
    Set(100, 0, 1);
    result =
        ComposeStereoFrame(RandomFrame(rng, 40, 30), zoom_, Settings(0, -3, kModeColorAnaglyph));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetDibWidth(result), 40);
    EXPECT_EQ(GetDibHeight(result), 24);
}

// Every path consumes the input frame and leaves only the result alive.
TEST_F(ComposeDriverTest, OwnershipOnEveryPath) {
    struct Case {
        const char* name;
        int32_t zoom, doubleWidth, doubleHeight;
        int width, height;
        int32_t offsetX, offsetY, mode;
        int failAllocation;  // 0: none; n: the n-th allocation fails
        bool expectImage;
    };
    const Case cases[] = {
        {"plain", 100, 0, 0, 40, 20, 0, 0, 0, 0, true},
        {"enlarged", 200, 0, 0, 40, 20, 3, 1, 5, 0, true},
        {"reduced", 50, 0, 0, 40, 20, -3, 1, 7, 0, true},
        {"zoom gives none", 1, 0, 0, 99, 20, 0, 0, 0, 0, false},
        {"zoom too large", INT32_MAX, 0, 0, 40, 20, 1, 1, 0, 0, false},
        {"composition fails at 100 %", 100, 0, 0, 40, 20, 0, 0, 3, 1, false},
        {"composition fails after enlarging", 200, 0, 0, 40, 20, 0, 0, 3, 2, false},
        {"composition fails after reducing", 50, 0, 0, 40, 20, 0, 0, 3, 2, false},
        {"enlargement fails: the frame is composed as captured", 200, 0, 0, 40, 20, 2, 0, 0, 1,
         true},
        {"reduction fails", 50, 0, 0, 40, 20, 0, 0, 0, 1, false},
        {"offset of half the width leaves no column", 100, 0, 0, 40, 20, 20, 0, 0, 0, false},
        {"vertical offset limited to the margin", 100, 0, 0, 40, 20, 0, 15, 0, 0, true},
        {"frame narrower than the margin ignores offsets", 100, 0, 0, 6, 4, 3, -3, 0, 0, true},
        {"frame of height 0", 100, 0, 0, 40, 0, 2, 2, 1, 0, true},
        {"one pixel wide", 100, 0, 0, 1, 5, 0, 0, 0, 0, false},
        {"hostile mode", 100, 0, 0, 40, 20, 0, 0, INT32_MIN, 0, true},
    };
    std::mt19937 rng(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        DibOwner frame = RandomFrame(rng, c.width, c.height);
        ASSERT_NE(frame, nullptr);
        FailDibAllocationAfter(c.failAllocation);
        DibOwner result =
            ComposeStereoFrame(std::move(frame), zoom_, Settings(c.offsetX, c.offsetY, c.mode));
        FailDibAllocationAfter(0);
        EXPECT_EQ(result != nullptr, c.expectImage);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_ + (result != nullptr ? 1 : 0));
    }
}

TEST_F(ComposeDriverTest, CropsThatLeaveNothing) {
    std::mt19937 rng(5);
    const struct {
        int width, height;
        int32_t offsetX, offsetY;
        int resultWidth;  // mode 0; -1: none
        int resultHeight;
    } cases[] = {
        {40, 20, 19, 0, 2, 20},                         // |dx| just under half the width
        {40, 20, 20, 0, -1, 0},                         // half the width: nothing left
        {40, 20, -500, 0, -1, 0},                       // limited to 30, still more than a half
        {40, 20, 0, 500, 40, 10},                       // limited to 10 rows
        {40, 20, 0, -500, 40, 10}, {9, 9, 4, 4, 8, 9},  // below the margin: no offset at all
        {9, 9, -4, -4, 8, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " by " << c.offsetX << "," << c.offsetY);
        DibOwner result = ComposeStereoFrame(RandomFrame(rng, c.width, c.height), zoom_,
                                             Settings(c.offsetX, c.offsetY, 0));
        if (c.resultWidth < 0) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(GetDibWidth(result), c.resultWidth);
        EXPECT_EQ(GetDibHeight(result), c.resultHeight);
    }
}

}  // namespace
