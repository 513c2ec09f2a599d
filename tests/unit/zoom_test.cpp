#include "imaging/zoom.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/dib_alloc.h"
#include "unit/imaging_fixture.h"

namespace {

using ZoomTest = ImagingTest;

uint8_t* At(DibImage image, int x, int y) {
    return GetDibBits(image) + y * DibStride(GetDibWidth(image)) + 3 * x;
}
uint8_t* At(const DibOwner& image, int x, int y) {
    return At(image.get(), x, y);
}

// A frame whose pixels are grey levels given per stored row, bottom row first.
DibOwner GreyFrame(const std::vector<std::vector<int>>& rows) {
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows[0].size());
    DibOwner frame(CreateDibImage(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) At(frame, x, y)[c] = static_cast<uint8_t>(rows[y][x]);
        }
    }
    return frame;
}

DibOwner UniformFrame(int width, int height, uint8_t value) {
    DibOwner frame(CreateDibImage(width, height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 3 * width; ++x) GetDibBits(frame)[y * DibStride(width) + x] = value;
    }
    return frame;
}

// Grey levels of a result (channel 0), per stored row; every channel must agree.
std::vector<std::vector<int>> Levels(const DibOwner& image) {
    std::vector<std::vector<int>> rows(GetDibHeight(image));
    for (int y = 0; y < GetDibHeight(image); ++y) {
        for (int x = 0; x < GetDibWidth(image); ++x) {
            const uint8_t* p = At(image, x, y);
            EXPECT_TRUE(p[0] == p[1] && p[1] == p[2]) << "channels differ at " << x << "," << y;
            rows[y].push_back(p[0]);
        }
    }
    return rows;
}

using Grid = std::vector<std::vector<int>>;

TEST(ProductTableTest, HoldsFlooredProducts) {
    const ProductTableType& table = ProductTable();
    for (int a = 0; a < 256; ++a) {
        for (int b = 0; b < 256; ++b) ASSERT_EQ(table[a][b], a * b / 255) << a << " x " << b;
    }
    EXPECT_EQ(&ProductTable(), &table);
}

TEST_F(ZoomTest, HundredPercentReturnsTheSameImage) {
    DibOwner frame = UniformFrame(4, 3, 9);
    DibImage raw = frame.get();
    const DibOwner same = ZoomImage(std::move(frame), zoom_);
    EXPECT_EQ(same.get(), raw);
    EXPECT_EQ(ZoomImage(nullptr, zoom_), nullptr);
    EXPECT_EQ(EnlargeImage(nullptr, zoom_), nullptr);
    EXPECT_EQ(ReduceImage(nullptr, zoom_), nullptr);
}

TEST_F(ZoomTest, ResamplesTheListedFrames) {
    struct Case {
        const char* name;
        int32_t zoom, doubleWidth, doubleHeight;
        Grid frame;     // stored rows, bottom first
        Grid expected;  // stored rows of the result
    };
    const Case cases[] = {
        {"200 % of a black/grey 2x2",
         200,
         0,
         0,
         {{0, 200}, {0, 200}},
         {{0, 100, 200, 200}, {0, 99, 200, 200}, {0, 0, 200, 200}, {0, 0, 200, 200}}},
        {"200 % of a uniform 3x2 of 100",
         200,
         0,
         0,
         {{100, 100, 100}, {100, 100, 100}},
         {{100, 99, 100, 99, 100, 100},
          {99, 98, 99, 98, 100, 100},
          {100, 100, 100, 100, 100, 100},
          {100, 100, 100, 100, 100, 100}}},
        {"50 % of black/white", 50, 0, 0, {{0, 255}, {0, 255}}, {{127}}},
        {"66 % of a uniform 3x3 of 255",
         66,
         0,
         0,
         {{255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
         {{253}}},
        {"double width of 0, 100, 200",
         100,
         1,
         0,
         {{0, 100, 200}, {0, 100, 200}},
         {{0, 50, 100, 149, 200, 200}, {0, 0, 100, 100, 200, 200}}},
        {"a doubling flag of 7 is a doubling",
         100,
         7,
         0,
         {{0, 100, 200}},
         {{0, 0, 100, 100, 200, 200}}},
        {"a single column is all last column: copies only",
         100,
         0,
         1,
         {{0}, {40}, {80}, {120}},
         {{0, 80}, {0, 80}, {40, 120}, {40, 120}}},
        {"double height of a 2x4 frame",
         100,
         0,
         1,
         {{0, 0}, {40, 40}, {80, 80}, {120, 120}},
         // Left: the lower two rows stretched over four; right: the upper two.
         {{0, 0, 80, 80}, {20, 0, 99, 80}, {40, 40, 120, 120}, {59, 40, 120, 120}}},
        {"both doublings act as double height",
         100,
         1,
         1,
         {{0, 0}, {40, 40}, {80, 80}, {120, 120}},
         {{0, 0, 80, 80}, {20, 0, 99, 80}, {40, 40, 120, 120}, {59, 40, 120, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        DibOwner result = ZoomImage(GreyFrame(c.frame), zoom_);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(Levels(result), c.expected);
    }
}

TEST_F(ZoomTest, HalvingKeepsUniformWhite) {
    Set(50, 0, 0);
    DibOwner result = ZoomImage(UniformFrame(100, 10, 255), zoom_);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(GetDibWidth(result), 50);
    ASSERT_EQ(GetDibHeight(result), 5);
    for (const auto& row : Levels(result)) {
        for (int v : row) ASSERT_EQ(v, 255);
    }
}

// At 50 % of even sizes every weight is exactly one half, so the reduction is
// the mean of the two row means, each truncated.
TEST_F(ZoomTest, HalvingAveragesBlocksOfFour) {
    std::mt19937 rng(77);
    Set(50, 0, 0);
    for (int round = 0; round < 40; ++round) {
        const int width = 2 * (1 + static_cast<int>(rng() % 20));
        const int height = 2 * (1 + static_cast<int>(rng() % 12));
        DibOwner frame = RandomFrame(rng, width, height);
        const DibOwner copy(CopyDibImage(frame.get()));
        DibOwner result = ReduceImage(std::move(frame), zoom_);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetDibWidth(result), width / 2);
        ASSERT_EQ(GetDibHeight(result), height / 2);
        for (int y = 0; y < height / 2; ++y) {
            for (int x = 0; x < width / 2; ++x) {
                for (int c = 0; c < 3; ++c) {
                    const int lower =
                        (At(copy, 2 * x, 2 * y)[c] + At(copy, 2 * x + 1, 2 * y)[c]) / 2;
                    const int upper =
                        (At(copy, 2 * x, 2 * y + 1)[c] + At(copy, 2 * x + 1, 2 * y + 1)[c]) / 2;
                    ASSERT_EQ(At(result, x, y)[c], (lower + upper) / 2)
                        << width << "x" << height << " at " << x << "," << y;
                }
            }
        }
    }
}

// Uniform frames at every zoom below 100 and odd sizes: every result pixel is
// written, close below the frame's value and never above it.
TEST_F(ZoomTest, ReductionOfUniformFramesStaysClose) {
    std::mt19937 rng(4242);
    for (int32_t zoom = 1; zoom < 100; ++zoom) {
        Set(zoom, 0, 0);
        const int width = 1 + static_cast<int>(rng() % 150);
        const int height = 1 + static_cast<int>(rng() % 40);
        const uint8_t value = static_cast<uint8_t>(16 + rng() % 240);
        const int wz = zoom * width / 100, hz = zoom * height / 100;
        SCOPED_TRACE(testing::Message()
                     << zoom << " % of " << width << "x" << height << " value " << int{value});
        DibOwner result = ZoomImage(UniformFrame(width, height, value), zoom_);
        if (wz == 0) {
            EXPECT_EQ(result, nullptr);
            continue;
        }
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetDibWidth(result), wz);
        ASSERT_EQ(GetDibHeight(result), hz);
        // Each truncated weight loses less than 1/8192 of a pixel.
        const double keep =
            (1.0 - (width / wz + 2) / 8192.0) * (1.0 - (height / (hz > 0 ? hz : 1) + 2) / 8192.0);
        const int lowest = static_cast<int>(value * keep) - 2;
        for (const auto& row : Levels(result)) {
            for (int v : row) {
                ASSERT_LE(v, value);
                ASSERT_GE(v, lowest);
            }
        }
    }
}

TEST_F(ZoomTest, ReductionAtOrAboveHundredIsACopy) {
    std::mt19937 rng(9);
    Set(250, 0, 0);
    DibOwner frame = RandomFrame(rng, 7, 5);
    const DibOwner copy(CopyDibImage(frame.get()));
    DibOwner result = ReduceImage(std::move(frame), zoom_);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(std::memcmp(result.get(), copy.get(), DibBlockBytes(7, 5)), 0);
}

// The enlargement recomputed per pixel from its position (no running sums, no
// row pointers): placement, weights and the last-row/column copies.
TEST_F(ZoomTest, EnlargementMatchesPerPixelBilinear) {
    const ProductTableType& T = ProductTable();
    std::mt19937 rng(31337);
    const struct {
        int32_t zoom, doubleWidth, doubleHeight;
    } settings[] = {{101, 0, 0}, {150, 0, 0}, {200, 0, 0}, {333, 0, 0}, {100, 1, 0}, {100, 0, 1},
                    {75, 1, 0},  {60, 0, 1},  {180, 1, 0}, {130, 0, 1}, {100, 1, 1}};
    for (const auto& s : settings) {
        for (int round = 0; round < 12; ++round) {
            const int64_t w = 1 + rng() % 23, h = 1 + rng() % 13;
            SCOPED_TRACE(testing::Message() << s.zoom << "% dw " << s.doubleWidth << " dh "
                                            << s.doubleHeight << " " << w << "x" << h);
            Set(s.zoom, s.doubleWidth, s.doubleHeight);
            DibOwner frame = RandomFrame(rng, static_cast<int>(w), static_cast<int>(h));
            const DibOwner copy(CopyDibImage(frame.get()));
            const int64_t wz = s.zoom * w / 100, hz = s.zoom * h / 100;
            const bool doubled = s.doubleWidth || s.doubleHeight;
            DibImage raw = frame.get();
            DibOwner result = ZoomImage(std::move(frame), zoom_);
            if (wz == 0) {
                EXPECT_EQ(result.get(), raw) << "no block for a width of 0: the frame comes back";
                continue;
            }
            ASSERT_NE(result, nullptr);
            // The frame freed: only its copy and the result are alive.
            ASSERT_EQ(LiveDibBlocks(), liveAtStart_ + 2);
            ASSERT_EQ(GetDibWidth(result), doubled ? 2 * wz : wz);
            ASSERT_EQ(GetDibHeight(result), hz);
            const int64_t vw = s.doubleHeight ? wz : GetDibWidth(result);
            const int64_t vh = s.doubleHeight ? 2 * hz : hz;
            std::vector<int> seen(static_cast<size_t>(GetDibWidth(result) * hz), 0);
            for (int64_t vy = 0; vy < vh; ++vy) {
                const int64_t ty = vy * (h * 16384 / vh);
                const int64_t iy = ty / 16384, fy = (ty % 16384) / 64;
                for (int64_t vx = 0; vx < vw; ++vx) {
                    const int64_t tx = vx * (w * 16384 / vw);
                    const int64_t ix = tx / 16384, fx = (tx % 16384) / 64;
                    const bool upper = s.doubleHeight && vy >= hz;
                    const int ox = static_cast<int>(upper ? wz + vx : vx),
                              oy = static_cast<int>(upper ? vy - hz : vy);
                    ++seen[static_cast<size_t>(oy * GetDibWidth(result) + ox)];
                    for (int c = 0; c < 3; ++c) {
                        const int x0 = static_cast<int>(ix), y0 = static_cast<int>(iy);
                        int expected = At(copy, x0, y0)[c];
                        if (ix < w - 1 && iy < h - 1) {
                            const int lower =
                                T[At(copy, x0, y0)[c]][255 - fx] + T[At(copy, x0 + 1, y0)[c]][fx];
                            const int up = T[At(copy, x0, y0 + 1)[c]][255 - fx] +
                                           T[At(copy, x0 + 1, y0 + 1)[c]][fx];
                            expected = T[lower][255 - fy] + T[up][fy];
                        }
                        ASSERT_EQ(At(result, ox, oy)[c], expected) << "virtual " << vx << "," << vy;
                    }
                }
            }
            for (int count : seen)
                ASSERT_EQ(count, 1) << "every result pixel is written exactly once";
            // At 100 % with double width, even result columns copy the frame's columns.
            if (s.zoom == 100 && s.doubleWidth && !s.doubleHeight) {
                for (int y = 0; y < h; ++y) {
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(std::memcmp(At(result, 2 * x, y), At(copy, x, y), 3), 0);
                }
            }
        }
    }
}

TEST_F(ZoomTest, DoubleHeightEvenRowsCopyTheFrame) {
    std::mt19937 rng(5);
    Set(100, 0, 1);
    const int w = 5, h = 6;
    DibOwner frame = RandomFrame(rng, w, h);
    const DibOwner copy(CopyDibImage(frame.get()));
    DibOwner result = ZoomImage(std::move(frame), zoom_);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(GetDibWidth(result), 2 * w);
    ASSERT_EQ(GetDibHeight(result), h);
    for (int j = 0; j < h / 2; ++j) {
        for (int x = 0; x < w; ++x) {
            // Lower half of the picture on the left, upper half on the right.
            EXPECT_EQ(std::memcmp(At(result, x, 2 * j), At(copy, x, j), 3), 0);
            EXPECT_EQ(std::memcmp(At(result, w + x, 2 * j), At(copy, x, h / 2 + j), 3), 0);
        }
    }
    // The left half's top row lies halfway between the rows either side of the middle.
    const ProductTableType& T = ProductTable();
    for (int c = 0; c < 3; ++c) {
        const int below = At(copy, 0, h / 2 - 1)[c], above = At(copy, 0, h / 2)[c];
        EXPECT_EQ(At(result, 0, h - 1)[c], T[T[below][255]][127] + T[T[above][255]][128]);
    }
}

TEST_F(ZoomTest, SettingsOutsideTheirRangeAreBroughtIn) {
    const struct {
        int32_t zoom, doubleWidth, doubleHeight;
        ZoomSettings expected;
    } cases[] = {
        {100, 0, 0, {100, 0, 0}},
        {0, 0, 0, {1, 0, 0}},
        {-50, 0, 0, {1, 0, 0}},
        {INT32_MIN, 2, -1, {1, 1, 1}},
        {INT32_MAX, 0, 5, {INT32_MAX, 0, 1}},
        {250, 1, 0, {250, 1, 0}},
    };
    for (const auto& c : cases) {
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        const ZoomSettings got = ZoomSettingsInRange(zoom_);
        EXPECT_EQ(got.zoomPercent, c.expected.zoomPercent);
        EXPECT_EQ(got.doubleWidth, c.expected.doubleWidth);
        EXPECT_EQ(got.doubleHeight, c.expected.doubleHeight);
    }
    // A zoom of 0 acts as 1 %: 200 x 100 becomes 2 x 1.
    Set(0, 0, 0);
    DibOwner result = ZoomImage(UniformFrame(200, 100, 50), zoom_);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(GetDibWidth(result), 2);
    EXPECT_EQ(GetDibHeight(result), 1);
}

TEST_F(ZoomTest, SizesThatCannotBeMade) {
    struct Case {
        const char* name;
        int32_t zoom, doubleWidth, doubleHeight;
        int width, height;
        enum { kNone, kSameFrame, kHeightZero } outcome;
    };
    const Case cases[] = {
        {"1 % of 99 columns", 1, 0, 0, 99, 10, Case::kNone},
        {"50 % of one column", 50, 0, 0, 1, 10, Case::kNone},
        {"1 % of 99 rows", 1, 0, 0, 200, 99, Case::kHeightZero},
        {"height 0 reduced", 50, 0, 0, 8, 0, Case::kHeightZero},
        {"height 0 enlarged", 200, 0, 0, 8, 0, Case::kHeightZero},
        {"height 0 doubled", 100, 0, 1, 8, 0, Case::kHeightZero},
        {"doubling with zoom x height below 100", 10, 0, 1, 40, 9, Case::kHeightZero},
        {"doubling with zoom x width below 100", 1, 1, 0, 40, 200, Case::kSameFrame},
        {"200 % of 40000 columns", 200, 0, 0, 40000, 1, Case::kNone},
        {"200 % of 40000 rows", 200, 0, 0, 1, 40000, Case::kNone},
        {"double width of 40000", 100, 1, 0, 40000, 1, Case::kNone},
        {"double height of 33000", 100, 0, 1, 33000, 1, Case::kNone},
        {"zoom INT32_MAX", INT32_MAX, 0, 0, 2, 2, Case::kNone},
        {"zoom INT32_MAX doubled", INT32_MAX, 1, 0, 65535, 1, Case::kNone},
        {"sides fit but the block is too big", 30000, 0, 0, 200, 200, Case::kNone},
        {"more than 16 Mpixels", 500, 0, 0, 1000, 1000, Case::kNone},
        {"more than 16 Mpixels doubled", 100, 1, 0, 4097, 2048, Case::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        DibOwner frame = UniformFrame(c.width, c.height, 60);
        ASSERT_NE(frame, nullptr);
        DibImage raw = frame.get();
        DibOwner result = ZoomImage(std::move(frame), zoom_);
        switch (c.outcome) {
            case Case::kNone:
                EXPECT_EQ(result, nullptr);
                break;
            case Case::kSameFrame:
                EXPECT_EQ(result.get(), raw);
                break;
            case Case::kHeightZero:
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(LiveDibBlocks(), liveAtStart_ + 1)
                    << "the frame is freed, the result alive";
                EXPECT_EQ(GetDibHeight(result), 0);
                EXPECT_GT(GetDibWidth(result), 0);
                break;
        }
        result.reset();
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
    }
}

TEST_F(ZoomTest, AllocationFailure) {
    // The enlargement hands the frame back unfreed.
    Set(200, 0, 0);
    DibOwner frame = UniformFrame(4, 4, 10);
    DibImage raw = frame.get();
    FailDibAllocationAfter(1);
    frame = ZoomImage(std::move(frame), zoom_);
    EXPECT_EQ(frame.get(), raw);
    EXPECT_EQ(LiveDibBlocks(), liveAtStart_ + 1);
    // The reduction frees it and gives none.
    Set(50, 0, 0);
    FailDibAllocationAfter(1);
    EXPECT_EQ(ZoomImage(std::move(frame), zoom_), nullptr);
    EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
}

}  // namespace

namespace {

// The plan is what the tool explains a missing picture from: its step and size
// must be what ZoomImage then makes.
TEST_F(ZoomTest, PlanTellsWhatZoomImageMakes) {
    struct Case {
        int32_t zoom, doubleWidth, doubleHeight;
        int width, height;
        ZoomStep step;
        int64_t planWidth, planHeight;
    };
    const Case cases[] = {
        {100, 0, 0, 7, 5, ZoomStep::kNone, 7, 5},
        {0, 0, 0, 300, 200, ZoomStep::kReduce, 3, 2},
        {50, 0, 0, 9, 9, ZoomStep::kReduce, 4, 4},
        {1, 0, 0, 99, 10, ZoomStep::kNoColumn, 0, 0},
        {200, 0, 0, 5, 3, ZoomStep::kEnlarge, 10, 6},
        {60, 1, 0, 10, 10, ZoomStep::kEnlarge, 12, 6},
        {100, 0, 7, 4, 6, ZoomStep::kEnlarge, 8, 6},
        {1, 1, 0, 40, 200, ZoomStep::kKeepFrame, 40, 200},
        {200, 0, 0, 40000, 1, ZoomStep::kTooLarge, 80000, 2},
        {500, 0, 0, 1000, 1000, ZoomStep::kTooLarge, 5000, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.zoom << "% " << c.doubleWidth << "/" << c.doubleHeight
                                        << " of " << c.width << "x" << c.height);
        Set(c.zoom, c.doubleWidth, c.doubleHeight);
        const ZoomPlan plan = PlanZoom(c.width, c.height, zoom_);
        EXPECT_EQ(plan.step, c.step);
        EXPECT_EQ(plan.width, c.planWidth);
        EXPECT_EQ(plan.height, c.planHeight);
        DibOwner frame = UniformFrame(c.width, c.height, 30);
        DibImage raw = frame.get();
        const DibOwner result = ZoomImage(std::move(frame), zoom_);
        const bool none = c.step == ZoomStep::kTooLarge || c.step == ZoomStep::kNoColumn;
        const bool same = c.step == ZoomStep::kNone || c.step == ZoomStep::kKeepFrame;
        EXPECT_EQ(result == nullptr, none);
        if (same) {
            EXPECT_EQ(result.get(), raw);
        }
        if (!none) {
            EXPECT_EQ(GetDibWidth(result), c.planWidth);
            EXPECT_EQ(GetDibHeight(result), c.planHeight);
        }
    }
}

}  // namespace
