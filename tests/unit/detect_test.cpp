#include "detect/detect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "app/commands.h"
#include "state/viewer_state.h"
#include "base/dib_alloc.h"
#include "unit/imaging_fixture.h"

static void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using Frame = DibOwner;

struct Bgr {
    uint8_t b, g, r;
};

void Put(DibImage f, int x, int y, Bgr c) {
    uint8_t* p = DibPixel(f, x, y);
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
}

// Fills the half-open rectangle [left, right) x [top, bottom).
void Fill(DibImage f, const Rect& r, Bgr c) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) Put(f, x, y, c);
}

Frame MakeFrame(int width, int height, Bgr fill) {
    Frame f(CreateDibImage(width, height));
    if (f) Fill(f.get(), Rect{0, 0, width, height}, fill);
    return f;
}

constexpr Bgr kPage{200, 200, 200};

// A checkerboard: every pixel differs from its right neighbour, so the whole
// block is detail, plus the column left of it and the line below it.
void Texture(DibImage f, const Rect& r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
            const uint8_t v = (x + y) % 2 ? 170 : 90;
            Put(f, x, y, Bgr{v, v, v});
        }
}

std::vector<uint8_t> Bytes(DibImage f) {
    if (f == nullptr) return {};
    const size_t n =
        DIB_HEADER_BYTES + static_cast<size_t>(DibStride(GetDibWidth(f))) * GetDibHeight(f);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(f);
    return std::vector<uint8_t>(p, p + n);
}

using Step = DibImage (*)(DetectionState&, DibImage);

// Each test runs the detection on a viewer record of its own (s_), whose
// detection state is d_; the command and the click take the mode from s_.
class DetectTest : public ImageLeakTest {
   protected:
    void TearDown() override {
        ClearDetection();
        ImageLeakTest::TearDown();
    }
    void ClearDetection() {
        ResetDetection(d_);
        s_.autoDetect = 0;
        s_.selection = kSelectionNone;
        s_.captureArea = Rect{};
        s_.eraseNext = 0;
    }
    // State of a running detection: the given phase, area and reference.
    void Arm(int phase, DibImage reference, Rect area) {
        d_.detectImage.reset(CopyDibImage(reference));
        d_.detectPhase = phase;
        d_.detectedArea = area;
    }
    // Runs a step and checks that it hands the very frame back, untouched.
    void RunStep(Step step, DibImage frame) {
        const std::vector<uint8_t> before = Bytes(frame);
        EXPECT_EQ(step(d_, frame), frame);
        EXPECT_TRUE(Bytes(frame) == before) << "the step modified the frame";
    }
    // The reference is a separate copy holding exactly the frame's pixels.
    void ExpectReferenceIs(DibImage frame) {
        ASSERT_NE(d_.detectImage, nullptr);
        EXPECT_NE(d_.detectImage.get(), frame);
        EXPECT_TRUE(Bytes(d_.detectImage.get()) == Bytes(frame))
            << "reference differs from the frame";
    }
    ViewerState s_;
    DetectionState& d_ = s_.detection;
};

// --- common start -----------------------------------------------------------

TEST_F(DetectTest, FirstFrameStoresReferenceAndEmptyStartValue) {
    const struct {
        Step step;
        int phase;
    } cases[] = {{DetectAreaAroundSeed, 0}, {DetectAreaByChange, 1}, {DetectAreaByChange, 2}};
    for (const auto& c : cases) {
        ClearDetection();
        d_.detectPhase = c.phase;
        d_.detectedArea = Rect{1, 2, 3, 4};
        Frame f = MakeFrame(1000, 500, kPage);
        RunStep(c.step, f.get());
        ExpectReferenceIs(f.get());
        // The title then reads x0=1000, y0=500, width=-1000, height=-500.
        EXPECT_EQ(d_.detectedArea, (Rect{1000, 500, 0, 0}));
        EXPECT_EQ(RectWidth(d_.detectedArea), -1000);
        EXPECT_EQ(RectHeight(d_.detectedArea), -500);
        EXPECT_EQ(d_.detectPhase, c.phase);
    }
}

TEST_F(DetectTest, NoFrameGivesNoFrameAndKeepsTheState) {
    Frame ref = MakeFrame(20, 10, kPage);
    for (Step step : {DetectAreaAroundSeed, DetectAreaByChange}) {
        Arm(1, ref.get(), Rect{1, 2, 3, 4});
        DibImage kept = d_.detectImage.get();
        EXPECT_EQ(step(d_, nullptr), nullptr);
        EXPECT_EQ(d_.detectImage.get(), kept);
        EXPECT_EQ(d_.detectedArea, (Rect{1, 2, 3, 4}));
        EXPECT_EQ(d_.detectPhase, 1);
    }
    // A seeded analysis of no frame leaves the seed at (0, 0).
    Arm(0, ref.get(), Rect{});
    d_.detectSeed = Point{7, 7};
    EXPECT_EQ(RunDetectionStep(d_, nullptr), nullptr);
    EXPECT_EQ(d_.detectSeed.x, 0);
    EXPECT_EQ(d_.detectSeed.y, 0);
}

TEST_F(DetectTest, SizeMismatchDropsReferenceAndNextFrameRestarts) {
    const struct {
        Step step;
        int width, height;
    } cases[] = {{DetectAreaAroundSeed, 101, 50},
                 {DetectAreaAroundSeed, 100, 51},
                 {DetectAreaByChange, 99, 50},
                 {DetectAreaByChange, 100, 49}};
    Frame ref = MakeFrame(100, 50, kPage);
    for (const auto& c : cases) {
        const int phase = c.step == DetectAreaAroundSeed ? 0 : 2;
        Arm(phase, ref.get(), Rect{5, 6, 7, 8});
        Frame f = MakeFrame(c.width, c.height, Bgr{0, 255, 0});
        RunStep(c.step, f.get());
        EXPECT_EQ(d_.detectImage, nullptr);
        EXPECT_EQ(d_.detectPhase, phase);
        EXPECT_EQ(d_.detectedArea, (Rect{5, 6, 7, 8}));

        RunStep(c.step, f.get());
        ExpectReferenceIs(f.get());
        EXPECT_EQ(d_.detectedArea, (Rect{c.width, c.height, 0, 0}));
        EXPECT_EQ(d_.detectPhase, phase);
    }
}

TEST_F(DetectTest, FailedReferenceCopyIsRetriedByTheNextFrame) {
    Frame still = MakeFrame(300, 200, kPage);
    Frame moved = MakeFrame(300, 200, kPage);
    Fill(moved.get(), Rect{0, 0, 300, 10}, Bgr{0, 100, 0});  // 3000 changes

    // First frame: no reference can be made.
    FailDibAllocationAfter(1);
    RunStep(DetectAreaAroundSeed, still.get());
    EXPECT_EQ(d_.detectImage, nullptr);
    EXPECT_EQ(d_.detectedArea, (Rect{300, 200, 0, 0}));
    RunStep(DetectAreaAroundSeed, still.get());
    ExpectReferenceIs(still.get());
    EXPECT_EQ(d_.detectPhase, 0);

    // The seeded analysis completes, but its new reference cannot be made.
    d_.detectSeed = Point{10, 10};
    FailDibAllocationAfter(1);
    RunStep(DetectAreaAroundSeed, still.get());
    EXPECT_EQ(d_.detectImage, nullptr);
    EXPECT_EQ(d_.detectPhase, 1);
    EXPECT_EQ(d_.detectedArea, (Rect{12, 11, 10, 9}));
    // The change step then starts over from the common start.
    RunStep(DetectAreaByChange, moved.get());
    ExpectReferenceIs(moved.get());
    EXPECT_EQ(d_.detectedArea, (Rect{300, 200, 0, 0}));
    EXPECT_EQ(d_.detectPhase, 1);

    // Enough changes, and the replacement reference cannot be made.
    FailDibAllocationAfter(1);
    RunStep(DetectAreaByChange, still.get());
    EXPECT_EQ(d_.detectImage, nullptr);
    EXPECT_EQ(d_.detectPhase, 2);
    EXPECT_EQ(d_.detectedArea, (Rect{300, 0, 0, 9}));
}

// --- seeded analysis ----------------------------------------------------------

TEST_F(DetectTest, UniformFrameGivesTheEmptyRectangleAroundTheSeed) {
    const struct {
        int width, height;
        uint8_t green;
        int sx, sy;
    } cases[] = {{1000, 500, 200, 500, 250}, {1000, 500, 1, 1, 0}, {1000, 500, 255, 999, 498},
                 {64, 32, 128, 30, 10},      {7, 5, 77, 3, 2},     {1001, 601, 13, 600, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.width << "x" << c.height << " seed " << c.sx << "," << c.sy);
        ClearDetection();
        Frame uniform = MakeFrame(c.width, c.height, Bgr{9, c.green, 250});
        // The second frame is full of detail: the analysis must look at the
        // stored (uniform) frame and only then keep the new one.
        Frame busy = MakeFrame(c.width, c.height, kPage);
        Texture(busy.get(), Rect{0, 0, c.width, c.height});
        RunStep(DetectAreaAroundSeed, uniform.get());
        d_.detectSeed = Point{c.sx, c.sy};
        RunStep(DetectAreaAroundSeed, busy.get());
        EXPECT_EQ(d_.detectedArea, (Rect{c.sx + 2, c.sy + 1, c.sx, c.sy - 1}));
        EXPECT_EQ(d_.detectPhase, 1);
        ExpectReferenceIs(busy.get());

        s_.autoDetect = 1;
        s_.captureArea = Rect{1, 1, 50, 50};
        s_.selection = kSelectionSet;
        AutoDetectCommand(s_);
        EXPECT_EQ(s_.selection, kSelectionNone);
        EXPECT_EQ(s_.captureArea, (Rect{1, 1, 50, 50}));
    }
}

TEST_F(DetectTest, SeedOutsideTheFrameIsTakenInside) {
    // Odd width, so the rows carry padding that an unclamped scan would read.
    constexpr int kW = 201, kH = 40;
    const struct {
        int sx, sy;
        Rect expected;
    } cases[] = {
        {kW, 10, {kW + 1, 11, kW - 1, 9}},  // the column just right of the frame
        {kW + 500, 10, {kW + 1, 11, kW - 1, 9}},
        {-5, 10, {0, 11, 0, 9}},            // column 0 is never examined
        {100, kH, {102, kH, 100, kH - 1}},  // the bottom line is never examined
        {100, -3, {102, 1, 100, -1}},
        {kW, kH, {kW + 1, kH, kW - 1, kH - 1}},
    };
    Frame uniform = MakeFrame(kW, kH, kPage);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "seed " << c.sx << "," << c.sy);
        Arm(0, uniform.get(), Rect{});
        d_.detectSeed = Point{c.sx, c.sy};
        RunStep(DetectAreaAroundSeed, uniform.get());
        EXPECT_EQ(d_.detectedArea, c.expected);
    }
}

// Two textured blocks and the seed inside one of them; the block below 'a' is
// examined for the gap jump 20 columns beyond the first edge.
TEST_F(DetectTest, GapJumpNeedsAFilledProbeColumnAndAFarEmptyColumn) {
    const struct {
        const char* name;
        Rect a, b;
        Point seed;
        int expectedLeft, expectedRight;
    } cases[] = {
        // bottom - top = 100, first left edge 600, probe column 580. The block
        // [x, 581) x [101, 101 + k) gives the probe k + 1 detail pixels and
        // leaves column x - 2 empty.
        {"probe 19 of 20", {600, 100, 900, 200}, {401, 101, 581, 119}, {700, 150}, 600, 900},
        {"probe 20, empty at 399",
         {600, 100, 900, 200},
         {401, 101, 581, 120},
         {700, 150},
         401,
         900},
        {"probe 20, empty at 400",
         {600, 100, 900, 200},
         {402, 101, 581, 120},
         {700, 150},
         600,
         900},
        {"probe 20, empty at 450",
         {600, 100, 900, 200},
         {452, 101, 581, 120},
         {700, 150},
         600,
         900},
        {"probe 19, empty at 399",
         {600, 100, 900, 200},
         {401, 101, 581, 119},
         {700, 150},
         600,
         900},
        // Right side: first edge 600 (the empty column), probe column 620.
        {"right probe 20, empty at 801",
         {300, 100, 600, 200},
         {605, 101, 801, 120},
         {400, 150},
         300,
         801},
        {"right probe 20, empty at 800",
         {300, 100, 600, 200},
         {605, 101, 800, 120},
         {400, 150},
         300,
         600},
        {"right probe 19, empty at 801",
         {300, 100, 600, 200},
         {605, 101, 801, 119},
         {400, 150},
         300,
         600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Frame f = MakeFrame(1000, 300, kPage);
        Texture(f.get(), c.a);
        Texture(f.get(), c.b);
        Arm(0, f.get(), Rect{});
        d_.detectSeed = c.seed;
        RunStep(DetectAreaAroundSeed, f.get());
        EXPECT_EQ(d_.detectedArea, (Rect{c.expectedLeft, 100, c.expectedRight, 200}));
    }
}

// A page with text above and below a stereo pair of two photographs.
struct Page {
    Frame frame;
    Rect pair;  // half-open
};

Page MakeScreenshot(int gap, uint32_t seed) {
    constexpr int kW = 1920, kH = 1080;
    Page page{MakeFrame(kW, kH, Bgr{245, 245, 245}), {}};
    DibImage f = page.frame.get();
    std::mt19937 rng(seed);
    // Text-like lines: short dark strokes with flat space around them.
    for (int line = 0; line < 12; ++line) {
        const int y0 = line < 6 ? 60 + line * 24 : 880 + (line - 6) * 24;
        for (int x = 200; x < 1700; x += 9) {
            if (rng() % 5 == 0) continue;  // word spaces
            Fill(f, Rect{x, y0, x + 1 + static_cast<int>(rng() % 6), y0 + 10}, Bgr{30, 30, 30});
        }
    }
    // Two textured photographs, the frame centre inside the left one.
    const int top = 300, bottom = 780, left = 420, width = 600;
    const Rect photos[2] = {{left, top, left + width, bottom},
                            {left + width + gap, top, left + 2 * width + gap, bottom}};
    for (const Rect& r : photos)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint8_t v = static_cast<uint8_t>(rng());
                Put(f, x, y, Bgr{static_cast<uint8_t>(v / 2), v, static_cast<uint8_t>(255 - v)});
            }
    page.pair = Rect{photos[0].left, top, photos[1].right, bottom};
    return page;
}

TEST_F(DetectTest, ScreenshotSeededInTheMiddleFindsThePairAcrossTheGap) {
    // With a narrow gap the probe 20 columns beyond the left photo's edge lands
    // in the right photo, and the next empty column lies beyond the right one.
    for (int gap : {1, 8, 12, 19}) {
        SCOPED_TRACE(::testing::Message() << "gap " << gap);
        ClearDetection();
        Page page = MakeScreenshot(gap, static_cast<uint32_t>(gap));
        RunStep(RunDetectionStep, page.frame.get());
        RunStep(RunDetectionStep, page.frame.get());
        const Rect& p = page.pair;
        EXPECT_EQ(d_.detectedArea, (Rect{p.left, p.top, p.right, p.bottom}));
        EXPECT_EQ(d_.detectPhase, 1);
        EXPECT_EQ(d_.detectSeed.x, 960);
        EXPECT_EQ(d_.detectSeed.y, 540);
    }
    // A wider gap stops the rectangle at the left photo.
    ClearDetection();
    Page wide = MakeScreenshot(40, 7);
    RunStep(RunDetectionStep, wide.frame.get());
    RunStep(RunDetectionStep, wide.frame.get());
    EXPECT_EQ(d_.detectedArea, (Rect{420, 300, 1020, 780}));
}

TEST_F(DetectTest, ClickAnalysesAroundThePointAndPhaseReturnsToOne) {
    Frame f = MakeFrame(800, 400, kPage);
    Texture(f.get(), Rect{40, 20, 240, 120});
    Texture(f.get(), Rect{560, 260, 760, 380});
    s_.autoDetect = 1;
    RunStep(RunDetectionStep, f.get());
    RunStep(RunDetectionStep, f.get());
    // The centre lies on flat page.
    EXPECT_EQ(d_.detectedArea, (Rect{402, 201, 400, 199}));
    ASSERT_EQ(d_.detectPhase, 1);

    const struct {
        int x, y;
        Rect expected;
    } clicks[] = {{650, 300, {560, 260, 760, 380}}, {100, 50, {40, 20, 240, 120}}};
    for (const auto& c : clicks) {
        EXPECT_TRUE(SeedClick(d_, s_.autoDetect, c.x, c.y));
        EXPECT_EQ(d_.detectPhase, 0);
        EXPECT_EQ(d_.detectSeed.x, c.x);
        EXPECT_EQ(d_.detectSeed.y, c.y);
        RunStep(RunDetectionStep, f.get());
        EXPECT_EQ(d_.detectedArea, c.expected);
        EXPECT_EQ(d_.detectPhase, 1);
        EXPECT_EQ(d_.detectSeed.x, 400);
        EXPECT_EQ(d_.detectSeed.y, 200);
        // A still page changes nothing until the next click.
        RunStep(RunDetectionStep, f.get());
        EXPECT_EQ(d_.detectedArea, c.expected);
        EXPECT_EQ(d_.detectPhase, 1);
    }
}

TEST_F(DetectTest, ClickOutsidePhaseOneIsNotTaken) {
    s_.autoDetect = 1;
    for (int phase : {0, 2, 1}) {
        if (phase == 1) s_.autoDetect = 0;  // the mode was left by another command
        d_.detectPhase = phase;
        d_.detectSeed = Point{3, 4};
        EXPECT_FALSE(SeedClick(d_, s_.autoDetect, 250, 180));
        EXPECT_EQ(d_.detectPhase, phase);
        EXPECT_EQ(d_.detectSeed.x, 3);
        EXPECT_EQ(d_.detectSeed.y, 4);
    }
}

TEST_F(DetectTest, CentreSeedIsSetAfterEverySeededStep) {
    Frame f = MakeFrame(1001, 601, kPage);
    d_.detectSeed = Point{5, 5};
    RunStep(RunDetectionStep, f.get());  // stores the reference
    EXPECT_EQ(d_.detectSeed.x, 500);
    EXPECT_EQ(d_.detectSeed.y, 300);
    EXPECT_EQ(d_.detectPhase, 0);
    RunStep(RunDetectionStep, f.get());  // analyses
    EXPECT_EQ(d_.detectPhase, 1);
    EXPECT_EQ(d_.detectedArea, (Rect{502, 301, 500, 299}));
}

TEST_F(DetectTest, TinyAndEmptyFramesRunThroughTheMode) {
    const struct {
        int width, height;
    } cases[] = {{1, 0}, {5, 0}, {1, 1}, {1, 7}, {7, 1}, {2, 2}, {3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
        ClearDetection();
        s_.autoDetect = 1;
        Frame dark = MakeFrame(c.width, c.height, Bgr{0, 0, 0});
        Frame lit = MakeFrame(c.width, c.height, Bgr{0, 255, 0});
        d_.detectSeed = Point{c.width, c.height};  // off the frame
        RunStep(RunDetectionStep, dark.get());
        EXPECT_EQ(d_.detectPhase, 0);
        RunStep(RunDetectionStep, lit.get());
        EXPECT_EQ(d_.detectPhase, 1);
        EXPECT_EQ(d_.detectSeed.x, c.width / 2);
        EXPECT_EQ(d_.detectSeed.y, c.height / 2);
        if (c.height == 0) {
            EXPECT_EQ(d_.detectedArea, (Rect{c.width, 0, 0, 0}));
        }
        const Rect analysed = d_.detectedArea;
        RunStep(RunDetectionStep, dark.get());  // far below 1000 changes
        EXPECT_EQ(d_.detectPhase, 1);
        EXPECT_EQ(d_.detectedArea, analysed);
        EXPECT_TRUE(SeedClick(d_, s_.autoDetect, 65535, 65535));
        RunStep(RunDetectionStep, lit.get());
        EXPECT_EQ(d_.detectPhase, 1);
        ExpectReferenceIs(lit.get());
    }
}

// --- change detection ---------------------------------------------------------

TEST_F(DetectTest, ChannelAndGreenThresholds) {
    const struct {
        Bgr before, after;
        bool changed;
    } cases[] = {
        {{100, 51, 100}, {103, 51, 100}, true},   // blue differs by 3, green 51
        {{100, 50, 100}, {103, 50, 100}, false},  // green 50 is too dark
        {{100, 51, 100}, {102, 53, 98}, false},   // 2 in every channel
        {{100, 48, 100}, {100, 51, 100}, true},   // green itself differs by 3
        {{100, 54, 100}, {100, 51, 100}, true},
        {{100, 51, 100}, {100, 51, 97}, true},  // red differs by 3
        {{100, 51, 100}, {100, 51, 98}, false},
        {{255, 255, 255}, {0, 255, 255}, true},
        {{0, 0, 0}, {0, 50, 0}, false},
        {{0, 200, 0}, {0, 40, 0}, false},  // went dark
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int{c.after.b} << "," << int{c.after.g} << "," << int{c.after.r});
        Frame before = MakeFrame(100, 20, c.before);
        Frame after = MakeFrame(100, 20, c.before);
        Fill(after.get(), Rect{0, 0, 100, 10}, c.after);  // exactly 1000 pixels
        Arm(1, before.get(), Rect{1, 2, 3, 4});
        DibImage oldReference = d_.detectImage.get();
        RunStep(DetectAreaByChange, after.get());
        if (c.changed) {
            EXPECT_EQ(d_.detectPhase, 2);
            EXPECT_EQ(d_.detectedArea, (Rect{100, 0, 0, 9}));  // no column reaches 31
            ExpectReferenceIs(after.get());
        } else {
            EXPECT_EQ(d_.detectPhase, 1);
            EXPECT_EQ(d_.detectedArea, (Rect{1, 2, 3, 4}));
            EXPECT_EQ(d_.detectImage.get(), oldReference);
            EXPECT_TRUE(Bytes(d_.detectImage.get()) == Bytes(before.get()));
        }
    }
}

TEST_F(DetectTest, ThousandChangedPixelsCountNineHundredNinetyNineDoNot) {
    for (int changes : {999, 1000, 1001}) {
        SCOPED_TRACE(changes);
        Frame before = MakeFrame(200, 100, kPage);
        Frame after = MakeFrame(200, 100, kPage);
        for (int i = 0; i < changes; ++i) Put(after.get(), i % 200, i / 200, Bgr{0, 255, 0});
        Arm(1, before.get(), Rect{3, 4, 50, 60});
        DibImage oldReference = d_.detectImage.get();
        RunStep(DetectAreaByChange, after.get());
        if (changes >= 1000) {
            EXPECT_EQ(d_.detectPhase, 2);
            EXPECT_EQ(d_.detectedArea, (Rect{200, 0, 0, 4}));
            ExpectReferenceIs(after.get());
        } else {
            EXPECT_EQ(d_.detectPhase, 1);
            EXPECT_EQ(d_.detectedArea, (Rect{3, 4, 50, 60}));
            EXPECT_EQ(d_.detectImage.get(), oldReference);
        }
    }
}

TEST_F(DetectTest, LinesAndColumnsJoinAboveThirtyChanges) {
    const struct {
        int lineChanges, columnChanges;
        Rect expected;
    } cases[] = {
        {31, 31, {250, 70, 250, 70}},
        {30, 30, {300, 200, 0, 0}},
        {31, 30, {300, 70, 0, 70}},
        {30, 31, {250, 200, 250, 0}},
    };
    constexpr Bgr kLit{0, 255, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.lineChanges << " / " << c.columnChanges);
        Frame before = MakeFrame(300, 200, kPage);
        Frame after = MakeFrame(300, 200, kPage);
        // 1000 changes that join nothing: four 10 x 25 blocks on a diagonal.
        for (int i = 0; i < 4; ++i)
            Fill(after.get(), Rect{25 * i, 10 * i, 25 * i + 25, 10 * i + 10}, kLit);
        Fill(after.get(), Rect{120, 70, 120 + c.lineChanges, 71}, kLit);
        Fill(after.get(), Rect{250, 100, 251, 100 + c.columnChanges}, kLit);
        Arm(1, before.get(), Rect{});
        RunStep(DetectAreaByChange, after.get());
        EXPECT_EQ(d_.detectPhase, 2);
        EXPECT_EQ(d_.detectedArea, c.expected);
    }
}

TEST_F(DetectTest, RectangleGrowsOverBurstsInPhaseTwo) {
    constexpr Bgr kLit{0, 255, 0};
    Frame still = MakeFrame(300, 200, kPage);
    Frame first = MakeFrame(300, 200, kPage);
    Fill(first.get(), Rect{50, 10, 100, 50}, kLit);  // 2000 changes
    Frame second = MakeFrame(300, 200, kPage);
    std::memcpy(GetDibBits(second.get()), GetDibBits(first.get()),
                static_cast<size_t>(DibStride(300)) * 200);
    Fill(second.get(), Rect{150, 120, 200, 160}, kLit);
    Frame third = MakeFrame(300, 200, kPage);
    std::memcpy(GetDibBits(third.get()), GetDibBits(second.get()),
                static_cast<size_t>(DibStride(300)) * 200);
    Fill(third.get(), Rect{0, 190, 99, 200}, kLit);  // 990 changes

    // The seeded rectangle is dropped when the first burst arrives.
    Arm(1, still.get(), Rect{0, 0, 300, 200});
    RunStep(DetectAreaByChange, first.get());
    EXPECT_EQ(d_.detectPhase, 2);
    EXPECT_EQ(d_.detectedArea, (Rect{50, 10, 99, 49}));
    RunStep(DetectAreaByChange, second.get());
    EXPECT_EQ(d_.detectPhase, 2);
    EXPECT_EQ(d_.detectedArea, (Rect{50, 10, 199, 159}));
    RunStep(DetectAreaByChange, third.get());
    EXPECT_EQ(d_.detectedArea, (Rect{50, 10, 199, 159}));
    ExpectReferenceIs(second.get());
    // Going back to the still page is a burst over both areas: nothing shrinks.
    RunStep(DetectAreaByChange, still.get());
    EXPECT_EQ(d_.detectedArea, (Rect{50, 10, 199, 159}));
}

TEST_F(DetectTest, FramesBeyondTheCounterCapacitiesAreCountedWhole) {
    constexpr Bgr kLit{0, 255, 0};
    const struct {
        int width, height;
        Rect burst;
    } cases[] = {{12000, 40, {11000, 0, 11040, 40}}, {40, 6000, {0, 5500, 40, 5540}}};
    for (const auto& c : cases) {
        Frame before = MakeFrame(c.width, c.height, kPage);
        Frame after = MakeFrame(c.width, c.height, kPage);
        Fill(after.get(), c.burst, kLit);
        Arm(1, before.get(), Rect{});
        RunStep(DetectAreaByChange, after.get());
        EXPECT_EQ(d_.detectedArea,
                  (Rect{c.burst.left, c.burst.top, c.burst.right - 1, c.burst.bottom - 1}));
    }
    // The seeded analysis beyond column 10000.
    Frame wide = MakeFrame(12000, 30, kPage);
    Texture(wide.get(), Rect{10500, 5, 11500, 25});
    Arm(0, wide.get(), Rect{});
    d_.detectSeed = Point{11000, 15};
    RunStep(DetectAreaAroundSeed, wide.get());
    EXPECT_EQ(d_.detectedArea, (Rect{10500, 5, 11500, 25}));
}

// --- switching the mode -------------------------------------------------------

TEST_F(DetectTest, SwitchingOffAdoptsOnlyANonEmptyArea) {
    const struct {
        int autoDetect;
        Rect area;
        int selection, eraseNext;
        Rect captureArea;
    } cases[] = {
        {1, {40, 30, 640, 430}, kSelectionSet, 1, {40, 30, 640, 430}},
        {1, {40, 30, 40, 430}, kSelectionNone, 1, {7, 7, 9, 9}},
        {1, {40, 30, 640, 30}, kSelectionNone, 1, {7, 7, 9, 9}},
        {1, {1000, 500, 0, 0}, kSelectionNone, 1, {7, 7, 9, 9}},
        {0, {40, 30, 640, 430}, kSelectionSet, 0, {7, 7, 9, 9}},  // switching on adopts nothing
    };
    Frame ref = MakeFrame(10, 10, kPage);
    for (const auto& c : cases) {
        Arm(2, ref.get(), c.area);
        s_.autoDetect = c.autoDetect;
        s_.selection = kSelectionSet;
        s_.captureArea = Rect{7, 7, 9, 9};
        s_.eraseNext = 0;
        const long live = LiveDibBlocks();
        AutoDetectCommand(s_);
        EXPECT_EQ(s_.autoDetect, 1 - c.autoDetect);
        EXPECT_EQ(d_.detectImage, nullptr);
        EXPECT_EQ(LiveDibBlocks(), live - 1);
        EXPECT_EQ(d_.detectPhase, 0);
        EXPECT_EQ(s_.selection, c.selection);
        EXPECT_EQ(s_.eraseNext, c.eraseNext);
        EXPECT_EQ(s_.captureArea, c.captureArea);
    }
}

TEST_F(DetectTest, StillPageRunsThroughTheModeAsDescribed) {
    Page page = MakeScreenshot(10, 99);
    AutoDetectCommand(s_);
    ASSERT_EQ(s_.autoDetect, 1);
    for (int tick = 0; tick < 5; ++tick) RunStep(RunDetectionStep, page.frame.get());
    EXPECT_EQ(d_.detectPhase, 1);
    EXPECT_EQ(d_.detectedArea, page.pair);
    AutoDetectCommand(s_);
    EXPECT_EQ(s_.autoDetect, 0);
    EXPECT_EQ(s_.selection, kSelectionSet);
    EXPECT_EQ(s_.captureArea, page.pair);
    EXPECT_EQ(d_.detectImage, nullptr);
}

// --- random frames against a slow model -------------------------------------------

// The seeded analysis done the slow way, straight from its description: the
// mask from the untouched pixels, every count recomputed when asked for.
Rect SlowAnalysis(DibImage ref, Point seed) {
    const int w = GetDibWidth(ref), h = GetDibHeight(ref);
    if (w == 0 || h == 0) return Rect{w, h, 0, 0};
    const auto green = [&](int x, int y) { return DibPixel(ref, x, y)[1]; };
    const auto detail = [&](int x, int y) {
        if (x == w - 1 || y == 0) return green(x, y) == 0;
        return !(green(x, y) == green(x + 1, y) && green(x + 1, y) == green(x, y - 1));
    };
    const int sx = std::clamp(seed.x, 0, w - 1);
    const int sy = std::clamp(seed.y, 0, h - 1);
    int top = 0, bottom = 0;
    const auto verticalPass = [&](int a, int b) {
        const auto ends = [&](int y) {
            int n = 0;
            for (int x = a; x < b; ++x) n += detail(x, y);
            return a >= b || n < 5;
        };
        top = 0;
        for (int y = sy; y >= 0; --y)
            if (ends(y)) {
                top = y + 1;
                break;
            }
        bottom = h - 1;
        for (int y = sy; y <= h - 2; ++y)
            if (ends(y)) {
                bottom = y - 1;
                break;
            }
    };
    verticalPass(std::max(0, sx - 200), std::min(w, sx + 200));
    const int t = top, b = bottom;
    const auto count = [&](int x) {
        int n = 0;
        for (int y = t + 1; y <= b; ++y) n += detail(x, y);
        return n;
    };
    const int probe = (b - t) / 5;

    int left = 0;
    for (int x = sx; x >= 1; --x)
        if (count(x) == 0) {
            left = x + 2;
            break;
        }
    const int lx0 = left - 20;
    if (lx0 > 0) {
        for (int x = lx0; x >= 1; --x) {
            if (x == lx0 && count(x) < probe) break;
            if (count(x) == 0) {
                if (left - x > 200) left = x + 2;
                break;
            }
        }
    }
    int right = w - 1;
    for (int x = sx; x <= w - 1; ++x)
        if (count(x) == 0) {
            right = x;
            break;
        }
    const int rx0 = std::min(right + 20, w - 1);
    for (int x = rx0; x <= w - 1; ++x) {
        if (x == rx0 && count(x) < probe) break;
        if (count(x) == 0) {
            if (x - right > 200) right = x;
            break;
        }
    }
    verticalPass(left, right);
    return Rect{left, top, right, bottom};
}

// Page background with blocks of several kinds of detail: full texture, noise,
// sparse dots (columns with few detail pixels), stripes, black, and a pair of
// wide blocks with a narrow gap, whose place goes to *pair when there is one.
Frame RandomFrame(std::mt19937& rng, int w, int h, Rect* pair = nullptr) {
    const auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
    };
    const uint8_t page = static_cast<uint8_t>(pick(0, 3) == 0 ? 0 : pick(1, 255));
    Frame f = MakeFrame(w, h, Bgr{page, page, page});
    if (h == 0) return f;
    const auto randomRect = [&]() {
        const int x0 = pick(0, w - 1), y0 = pick(0, h - 1);
        return Rect{x0, y0, pick(x0 + 1, w), pick(y0 + 1, h)};
    };
    const int blocks = pick(0, 5);
    for (int i = 0; i < blocks; ++i) {
        const Rect r = randomRect();
        const int kind = pick(0, 4);
        const int density = pick(1, 20);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                uint8_t v = page;
                switch (kind) {
                    case 0:
                        v = (x + y) % 2 ? 170 : 90;
                        break;
                    case 1:
                        v = static_cast<uint8_t>(rng());
                        break;
                    case 2:
                        v = pick(1, density) == 1 ? static_cast<uint8_t>(page ^ 0x55) : page;
                        break;
                    case 3:
                        v = static_cast<uint8_t>(y * 7);
                        break;
                    default:
                        v = 0;
                        break;
                }
                Put(f.get(), x, y, Bgr{v, v, v});
            }
    }
    if (w > 300 && pick(0, 2) != 0) {
        const int y0 = pick(0, h / 2), y1 = pick(y0 + 1, h);
        const int x0 = pick(0, w / 4), gap = pick(0, 25);
        const int half = pick(1, (w - x0 - gap) / 2);
        Texture(f.get(), Rect{x0, y0, x0 + half, y1});
        Texture(f.get(), Rect{x0 + half + gap, y0, x0 + 2 * half + gap, y1});
        if (pair != nullptr) *pair = Rect{x0, y0, x0 + 2 * half + gap, y1};
    }
    return f;
}

TEST_F(DetectTest, SeededAnalysisMatchesTheSlowModelOnRandomFrames) {
    std::mt19937 rng(20240611);
    const auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int iteration = 0; iteration < 300; ++iteration) {
        const int w = iteration < 12 ? 1 + iteration % 4 : pick(1, 1100);
        const int h = iteration < 12 ? iteration / 4 : pick(0, 20) == 0 ? 0 : pick(1, 120);
        Rect pair{-1, -1, -1, -1};
        Frame reference = RandomFrame(rng, w, h, &pair);
        Frame next = RandomFrame(rng, w, h);
        Point seed{pick(0, w - 1), h == 0 ? 0 : pick(0, h - 1)};
        switch (pick(0, 6)) {
            case 0:
                seed.x = w;
                break;  // odd client width
            case 1:
                seed = Point{pick(-50, w + 50), pick(-50, h + 50)};
                break;
            case 2:
            case 3:
            case 4:
                if (pair.left >= 0)
                    seed = Point{pick(pair.left, pair.right - 1), pick(pair.top, pair.bottom - 1)};
                break;
            default:
                break;
        }
        SCOPED_TRACE(::testing::Message() << "iteration " << iteration << ": " << w << "x" << h
                                          << " seed " << seed.x << "," << seed.y);
        Arm(0, reference.get(), Rect{});
        d_.detectSeed = seed;
        RunStep(DetectAreaAroundSeed, next.get());
        EXPECT_EQ(d_.detectedArea, SlowAnalysis(reference.get(), seed));
        EXPECT_EQ(d_.detectPhase, 1);
        ExpectReferenceIs(next.get());
        if (HasFailure()) break;
    }
}

TEST_F(DetectTest, ChangeStepMatchesTheSlowModelOnRandomFrames) {
    std::mt19937 rng(77);
    const auto pick = [&](int lo, int hi) {
        return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1));
    };
    for (int iteration = 0; iteration < 200; ++iteration) {
        const int w = pick(1, 400), h = pick(1, 200);
        Frame before = RandomFrame(rng, w, h);
        Frame after(CopyDibImage(before.get()));
        // Near the thresholds: small channel steps, greens around 50, and a
        // number of touched pixels around 1000.
        const int touched = pick(0, 3) == 0 ? pick(0, w * h) : std::min(w * h, pick(1000, 2200));
        for (int i = 0; i < touched; ++i) {
            uint8_t* p = DibPixel(after.get(), pick(0, w - 1), pick(0, h - 1));
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::clamp(p[c] + pick(-4, 4), 0, 255));
            if (pick(0, 3) == 0) p[1] = static_cast<uint8_t>(pick(45, 56));
        }
        const int phase = pick(1, 2);
        const Rect area{pick(0, w), pick(0, h), pick(0, w), pick(0, h)};

        std::vector<int> lines(static_cast<size_t>(h)), columns(static_cast<size_t>(w));
        int total = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* a = DibPixel(after.get(), x, y);
                const uint8_t* b = DibPixel(before.get(), x, y);
                bool differs = false;
                for (int c = 0; c < 3; ++c) differs = differs || std::abs(a[c] - b[c]) > 2;
                if (differs && a[1] > 50) {
                    ++lines[static_cast<size_t>(y)];
                    ++columns[static_cast<size_t>(x)];
                    ++total;
                }
            }
        Rect expected = area;
        int expectedPhase = phase;
        if (total >= 1000) {
            if (phase == 1) {
                expectedPhase = 2;
                expected = Rect{w, h, 0, 0};
            }
            for (int y = 0; y < h; ++y)
                if (lines[static_cast<size_t>(y)] > 30) {
                    expected.top = std::min(expected.top, y);
                    expected.bottom = std::max(expected.bottom, y);
                }
            for (int x = 0; x < w; ++x)
                if (columns[static_cast<size_t>(x)] > 30) {
                    expected.left = std::min(expected.left, x);
                    expected.right = std::max(expected.right, x);
                }
        }

        SCOPED_TRACE(::testing::Message() << "iteration " << iteration << ": " << w << "x" << h
                                          << ", " << total << " changes");
        Arm(phase, before.get(), area);
        RunStep(DetectAreaByChange, after.get());
        EXPECT_EQ(d_.detectPhase, expectedPhase);
        EXPECT_EQ(d_.detectedArea, expected);
        ExpectReferenceIs(total >= 1000 ? after.get() : before.get());
        if (HasFailure()) break;
    }
}

}  // namespace
