// The mode rules on small frames whose every byte is known, run against both
// the row renderer and the reference renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/stereo_mode.h"
#include "base/dib_alloc.h"
#include "imaging/compose.h"
#include "imaging/compose_plan.h"

namespace {

using ComposeFn = DibOwner (*)(DibImage, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

struct Renderer {
    const char* name;
    ComposeFn compose;
};
void PrintTo(const Renderer& renderer, std::ostream* os) {
    *os << renderer.name;
}

// Channel c of frame pixel (x, stored row y): distinct across the frame.
uint8_t Value(int x, int y, int c) {
    return static_cast<uint8_t>(x * 13 + y * 61 + c * 89 + 7);
}

DibImage MakeFrame(int width, int height) {
    DibImage frame = CreateDibImage(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                GetDibBits(frame)[y * DibStride(width) + 3 * x + c] = Value(x, y, c);
            }
        }
    }
    return frame;
}

DibImage MakeUniformPair(const uint8_t first[3], const uint8_t second[3]) {
    DibImage frame = CreateDibImage(2, 1);
    for (int c = 0; c < 3; ++c) {
        GetDibBits(frame)[c] = first[c];
        GetDibBits(frame)[3 + c] = second[c];
    }
    return frame;
}

// Pixel at column x, stored row y.
const uint8_t* At(DibImage image, int x, int y) {
    return GetDibBits(image) + y * DibStride(GetDibWidth(image)) + 3 * x;
}
const uint8_t* At(const DibOwner& image, int x, int y) {
    return At(image.get(), x, y);
}

std::string Rgb(const uint8_t* p) {
    return "(" + std::to_string(p[kRed]) + "," + std::to_string(p[kGreen]) + "," +
           std::to_string(p[kBlue]) + ")";
}

class ComposePairTest : public ::testing::TestWithParam<Renderer> {
   protected:
    void SetUp() override { liveAtStart_ = LiveDibBlocks(); }
    void TearDown() override {
        FailDibAllocationAfter(0);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_) << "image blocks leaked";
    }
    DibOwner Compose(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                     int32_t mode) {
        return GetParam().compose(frame, posX, posY, negX, negY, mode, swap_);
    }
    long liveAtStart_ = 0;
    int32_t swap_ = 0;  // the swapEyes every Compose call passes
};

TEST_P(ComposePairTest, SideBySideAndMirrorTakeTheirColumnsAndRows) {
    struct Source {
        int column;
        int row;
    };
    struct Case {
        const char* name;
        int32_t mode, swap, posX, posY, negX, negY;
        int width, height;
        std::vector<int> columns;  // frame column of each result column
        int firstRowOffset;        // result columns < n read this much higher
        int secondRowOffset;
    };
    const Case cases[] = {
        {"mode 0 plain", 0, 0, 0, 0, 0, 0, 12, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 0},
        {"mode 1 plain", 1, 0, 0, 0, 0, 0, 12, 5, {5, 4, 3, 2, 1, 0, 6, 7, 8, 9, 10, 11}, 0, 0},
        {"mode 0 swapped", 0, 1, 0, 0, 0, 0, 12, 5, {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5}, 0, 0},
        {"mode 1 swapped", 1, 1, 0, 0, 0, 0, 12, 5, {11, 10, 9, 8, 7, 6, 0, 1, 2, 3, 4, 5}, 0, 0},
        {"mode 0 crop +2,+1", 0, 0, 2, 1, 0, 0, 8, 4, {0, 1, 2, 3, 8, 9, 10, 11}, 0, 1},
        {"mode 0 crop +2,+1 swapped", 0, 1, 2, 1, 0, 0, 8, 4, {8, 9, 10, 11, 0, 1, 2, 3}, 0, 1},
        {"mode 1 crop -2,-1", 1, 0, 0, 0, 2, 1, 8, 4, {5, 4, 3, 2, 6, 7, 8, 9}, 1, 0},
        {"mode 1 crop -2,-1 swapped", 1, 1, 0, 0, 2, 1, 8, 4, {9, 8, 7, 6, 2, 3, 4, 5}, 1, 0},
        {"negative mode is as wide as mode 0", -1, 0, 0, 0, 0, 0, 12, 5, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swap_ = c.swap;
        DibImage frame = MakeFrame(12, 5);
        DibOwner result = Compose(frame, c.posX, c.posY, c.negX, c.negY, c.mode);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetDibWidth(result), c.width);
        ASSERT_EQ(GetDibHeight(result), c.height);
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const uint8_t* got = At(result, x, y);
                if (c.columns.empty()) {
                    ASSERT_EQ(Rgb(got), "(0,0,0)") << "x " << x << " y " << y;
                    continue;
                }
                const int rowOffset = x < c.width / 2 ? c.firstRowOffset : c.secondRowOffset;
                const Source from{c.columns[x], y + rowOffset};
                ASSERT_EQ(Rgb(got), Rgb(At(frame, from.column, from.row)))
                    << "x " << x << " y " << y;
            }
        }
        FreeDibImage(frame);
    }
}

TEST_P(ComposePairTest, ColorAnaglyphTakesRedFromTheFirstImage) {
    for (int32_t swap : {0, 1}) {
        swap_ = swap;
        DibImage frame = MakeFrame(12, 5);
        DibOwner result = Compose(frame, 0, 0, 0, 0, kModeColorAnaglyph);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetDibWidth(result), 6);
        ASSERT_EQ(GetDibHeight(result), 5);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                const int firstColumn = swap ? 6 + x : x;
                const int secondColumn = swap ? x : 6 + x;
                EXPECT_EQ(At(result, x, y)[kRed], At(frame, firstColumn, y)[kRed]);
                EXPECT_EQ(At(result, x, y)[kGreen], At(frame, secondColumn, y)[kGreen]);
                EXPECT_EQ(At(result, x, y)[kBlue], At(frame, secondColumn, y)[kBlue]);
            }
        }
        FreeDibImage(frame);
    }
}

TEST_P(ComposePairTest, PixelAnaglyphs) {
    // Pixels are given as (R, G, B); storage is B, G, R.
    struct Case {
        const char* name;
        int32_t mode;
        uint8_t first[3];
        uint8_t second[3];
        uint8_t expected[3];
    };
    const Case cases[] = {
        {"gray of red", kModeAnaglyph, {255, 0, 0}, {0, 0, 0}, {76, 0, 0}},
        {"gray of green", kModeAnaglyph, {0, 255, 0}, {0, 0, 0}, {149, 0, 0}},
        {"gray of blue", kModeAnaglyph, {0, 0, 255}, {0, 0, 0}, {29, 0, 0}},
        {"gray of white", kModeAnaglyph, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}},
        {"second gray to green and blue", kModeAnaglyph, {0, 0, 0}, {255, 0, 0}, {0, 76, 76}},
        {"second gray of green", kModeAnaglyph, {0, 0, 255}, {0, 255, 0}, {29, 149, 149}},
        {"half colour: gray red", kModeHalfColorAnaglyph, {0, 255, 0}, {10, 20, 30}, {149, 20, 30}},
        {"half colour: white", kModeHalfColorAnaglyph, {255, 255, 255}, {1, 2, 3}, {255, 2, 3}},
        {"Dubois white/white",
         kModeDuboisAnaglyph,
         {255, 255, 255},
         {255, 255, 255},
         {255, 254, 255}},
        {"Dubois white/black", kModeDuboisAnaglyph, {255, 255, 255}, {0, 0, 0}, {255, 0, 0}},
        {"Dubois black/white", kModeDuboisAnaglyph, {0, 0, 0}, {255, 255, 255}, {0, 255, 255}},
        {"Dubois mid grey", kModeDuboisAnaglyph, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}},
        {"Dubois clamps below 0", kModeDuboisAnaglyph, {0, 0, 0}, {0, 255, 0}, {0, 187, 0}},
        {"Dubois blue first", kModeDuboisAnaglyph, {0, 0, 255}, {0, 0, 0}, {44, 0, 0}},
        {"yellow/blue", kModeYellowBlueAnaglyph, {1, 2, 3}, {4, 5, 6}, {1, 2, 6}},
        {"colour", kModeColorAnaglyph, {1, 2, 3}, {4, 5, 6}, {1, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int32_t swap : {0, 1}) {
            swap_ = swap;
            const uint8_t f[3] = {c.first[2], c.first[1], c.first[0]};
            const uint8_t s[3] = {c.second[2], c.second[1], c.second[0]};
            // With the eyes swapped the right half is the first image.
            DibImage frame = swap ? MakeUniformPair(s, f) : MakeUniformPair(f, s);
            DibOwner result = Compose(frame, 0, 0, 0, 0, c.mode);
            ASSERT_NE(result, nullptr);
            ASSERT_EQ(GetDibWidth(result), 1);
            const uint8_t expected[3] = {c.expected[2], c.expected[1], c.expected[0]};
            EXPECT_EQ(Rgb(At(result, 0, 0)), Rgb(expected)) << "swap " << swap;
            FreeDibImage(frame);
        }
    }
}

// A line of the interleave: which image, which line, and whether it is
// averaged with the next line of that image.
struct Line {
    bool first;
    int index;
    bool averaged;
};

Line L(char image, int index, bool averaged) {
    return {image == 'F', index, averaged};
}

void Average(const uint8_t* a, const uint8_t* b, uint8_t* out) {
    for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((a[c] + b[c]) / 2);
}

TEST_P(ComposePairTest, InterleaveByRowsAndColumns) {
    const struct {
        int k;
        std::vector<Line> lines;
    } cases[] = {
        {1, {L('F', 0, false)}},
        {2, {L('F', 0, true), L('S', 1, false)}},
        {3, {L('F', 0, true), L('S', 1, false), L('F', 2, false)}},
        {4, {L('F', 0, true), L('S', 1, true), L('F', 2, true), L('S', 3, false)}},
        {5,
         {L('F', 0, true), L('S', 1, true), L('F', 2, true), L('S', 3, false), L('F', 4, false)}},
        {6,
         {L('F', 0, true), L('S', 1, true), L('F', 2, true), L('S', 3, true), L('F', 4, true),
          L('S', 5, false)}},
    };
    for (const auto& c : cases) {
        for (int32_t mode : {kModeInterlaced, kModeColumnInterlace}) {
            for (int32_t swap : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "k " << c.k << " mode " << mode << " swap " << swap);
                swap_ = swap;
                const bool rows = mode == kModeInterlaced;
                // k lines, 3 pixels along each; a crop of 1 on each axis shows
                // that the windows are honoured.
                const int n = rows ? 3 : c.k;
                const int m = rows ? c.k : 3;
                DibImage frame = MakeFrame(2 * (n + 1), m + 1);
                DibOwner result = Compose(frame, 1, 1, 0, 0, mode);
                ASSERT_NE(result, nullptr);
                ASSERT_EQ(GetDibWidth(result), n);
                ASSERT_EQ(GetDibHeight(result), m);
                // F(x, y) is frame (c1 + x, y); S(x, y) is frame (c2 + x, 1 + y).
                const int c1 = swap ? n + 2 : 0;
                const int c2 = swap ? 0 : n + 2;
                auto pixel = [&](bool first, int x, int y) {
                    return first ? At(frame, c1 + x, y) : At(frame, c2 + x, 1 + y);
                };
                for (int t = 0; t < c.k; ++t) {
                    const Line& line = c.lines[t];
                    ASSERT_EQ(line.first, t % 2 == 0);
                    for (int i = 0; i < 3; ++i) {
                        const int x = rows ? i : t, y = rows ? t : i;
                        const int nx = rows ? i : line.index + 1, ny = rows ? line.index + 1 : i;
                        uint8_t expected[3];
                        const uint8_t* here =
                            pixel(line.first, rows ? i : line.index, rows ? line.index : i);
                        if (line.averaged) {
                            Average(here, pixel(line.first, nx, ny), expected);
                        } else {
                            std::copy(here, here + 3, expected);
                        }
                        ASSERT_EQ(Rgb(At(result, x, y)), Rgb(expected))
                            << "line " << t << " pixel " << i;
                    }
                }
                FreeDibImage(frame);
            }
        }
    }
}

TEST_P(ComposePairTest, SharpLcdInterleavesSubPixels) {
    const struct {
        const char* name;
        int32_t swap, posX, negX;
        bool leadGreenFromFrame;
    } cases[] = {
        {"no crop", 0, 0, 0, false},
        {"no crop, swapped", 1, 0, 0, false},
        {"right window from column 1", 0, 1, 0, false},
        {"right window from column 2", 0, 2, 0, true},
        {"right window from column 3", 0, 3, 0, true},
        {"right window from column 2, swapped", 1, 2, 0, false},
        {"left window cropped", 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        swap_ = c.swap;
        const int half = 7 + c.posX + c.negX;  // n = 7 after the crop
        DibImage frame = MakeFrame(2 * half, 2);
        DibOwner result = Compose(frame, c.posX, 0, c.negX, 0, kModeSharpLcd);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetDibWidth(result), 7);
        const int left = c.negX, right = half + c.posX;
        const int c1 = c.swap ? right : left, c2 = c.swap ? left : right;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x + 1 < 7; x += 2) {
                const uint8_t* f = At(frame, c1 + x, y);
                const uint8_t* s = At(frame, c2 + x, y);
                const uint8_t* o = At(result, x, y);
                const uint8_t* o1 = At(result, x + 1, y);
                EXPECT_EQ(o[kRed], f[kRed]);
                EXPECT_EQ(o[kBlue], f[kBlue]);
                if (x > 0) {
                    EXPECT_EQ(o[kGreen], At(frame, c2 + x - 2, y)[kGreen]);
                } else if (c.leadGreenFromFrame) {
                    EXPECT_EQ(o[kGreen], At(frame, half + c.posX - 2, y)[kGreen]);
                } else {
                    EXPECT_EQ(o[kGreen], 0);
                }
                EXPECT_EQ(o1[kRed], s[kRed]);
                EXPECT_EQ(o1[kGreen], f[kGreen]);
                EXPECT_EQ(o1[kBlue], s[kBlue]);
            }
            EXPECT_EQ(Rgb(At(result, 6, y)), "(0,0,0)") << "the odd last column stays black";
        }
        FreeDibImage(frame);
    }
}

TEST_P(ComposePairTest, DlpCheckerboard) {
    for (int32_t swap : {0, 1}) {
        for (int m : {1, 2, 3, 4}) {
            SCOPED_TRACE(testing::Message() << "swap " << swap << " m " << m);
            swap_ = swap;
            DibImage frame = MakeFrame(10, m);
            DibOwner result = Compose(frame, 0, 0, 0, 0, kModeDlpCheckerboard);
            ASSERT_NE(result, nullptr);
            const int c1 = swap ? 5 : 0, c2 = swap ? 0 : 5;
            // The four pixels of the first pair of rows, as listed for this mode.
            EXPECT_EQ(Rgb(At(result, 0, 0)), Rgb(At(frame, c1 + 0, 0)));
            EXPECT_EQ(Rgb(At(result, 1, 0)), Rgb(At(frame, c2 + 1, 0)));
            if (m > 1) {
                EXPECT_EQ(Rgb(At(result, 0, 1)), Rgb(At(frame, c2 + 0, 0)));
                EXPECT_EQ(Rgb(At(result, 1, 1)), Rgb(At(frame, c1 + 1, 0)));
            }
            for (int y = 0; y < m; ++y) {
                for (int x = 0; x < 5; ++x) {
                    const int sampled = y - y % 2;
                    const int column = (x + y) % 2 == 0 ? c1 + x : c2 + x;
                    ASSERT_EQ(Rgb(At(result, x, y)), Rgb(At(frame, column, sampled)))
                        << x << "," << y;
                }
            }
            FreeDibImage(frame);
        }
    }
}

TEST_P(ComposePairTest, OtherModesAreBlack) {
    const struct {
        int32_t mode;
        int width;
    } cases[] = {{10, 6},        {11, 6},  {79, 6},   {81, 6},
                 {INT32_MAX, 6}, {-1, 12}, {-80, 12}, {INT32_MIN, 12}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        DibImage frame = MakeFrame(12, 5);
        DibOwner result = Compose(frame, 0, 0, 0, 0, c.mode);
        ASSERT_NE(result, nullptr);
        ASSERT_EQ(GetDibWidth(result), c.width);
        ASSERT_EQ(GetDibHeight(result), 5);
        const size_t bytes = static_cast<size_t>(DibStride(c.width) * 5);
        EXPECT_EQ(std::count(GetDibBits(result), GetDibBits(result) + bytes, 0),
                  static_cast<std::ptrdiff_t>(bytes));
        FreeDibImage(frame);
    }
}

TEST_P(ComposePairTest, WindowsThatLeaveNothing) {
    const int32_t modes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 80};
    struct Case {
        const char* name;
        int frameWidth, frameHeight;
        int32_t posX, posY, negX, negY;
        int height;  // -1: none; otherwise an image of this height
    };
    const Case cases[] = {
        {"no column left", 12, 5, 6, 0, 0, 0, -1},
        {"no column left from both sides", 12, 5, 3, 0, 3, 0, -1},
        {"fewer than no columns", 12, 5, 6, 0, 6, 0, -1},
        {"huge crop", 12, 5, INT32_MAX, 0, 0, 0, -1},
        {"huge crops on both sides", 12, 5, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, -1},
        {"negative crop", 12, 5, -1, 0, 0, 0, -1},
        {"negative crop that would widen", 12, 5, 0, 0, -4, 0, -1},
        {"negative row crop", 12, 5, 0, -1, 0, 0, -1},
        {"INT32_MIN crop", 12, 5, 0, 0, 0, INT32_MIN, -1},
        {"frame one pixel wide", 1, 5, 0, 0, 0, 0, -1},
        {"no row left", 12, 5, 0, 5, 0, 0, 0},
        {"no row left from below", 12, 5, 0, 0, 0, 5, 0},
        {"fewer than no rows", 12, 5, 0, 4, 0, 3, -1},
        {"frame of height 0", 12, 0, 0, 0, 0, 0, 0},
        {"frame of height 0 with a crop", 12, 0, 0, 1, 0, 0, -1},
    };
    for (const Case& c : cases) {
        for (int32_t mode : modes) {
            for (int32_t swap : {0, 1}) {
                SCOPED_TRACE(testing::Message() << c.name << " mode " << mode << " swap " << swap);
                swap_ = swap;
                DibImage frame = MakeFrame(c.frameWidth, c.frameHeight);
                ASSERT_NE(frame, nullptr);
                DibOwner result = Compose(frame, c.posX, c.posY, c.negX, c.negY, mode);
                if (c.height < 0) {
                    EXPECT_EQ(result, nullptr);
                } else {
                    ASSERT_NE(result, nullptr);
                    EXPECT_EQ(GetDibHeight(result), c.height);
                    EXPECT_GT(GetDibWidth(result), 0);
                }
                FreeDibImage(frame);
            }
        }
    }
}

TEST_P(ComposePairTest, NoneAndAllocationFailureGiveNone) {
    EXPECT_EQ(Compose(nullptr, 0, 0, 0, 0, 0), nullptr);
    DibImage frame = MakeFrame(12, 5);
    for (int32_t mode : {0, 3, 7, 80}) {
        FailDibAllocationAfter(1);
        EXPECT_EQ(Compose(frame, 0, 0, 0, 0, mode), nullptr);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_ + 1);
    }
    FreeDibImage(frame);
}

INSTANTIATE_TEST_SUITE_P(Renderers, ComposePairTest,
                         ::testing::Values(Renderer{"rows", ComposeStereoPair},
                                           Renderer{"reference", ComposeStereoPairReference}),
                         [](const ::testing::TestParamInfo<Renderer>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
