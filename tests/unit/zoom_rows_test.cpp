// The zoom's row-function paths against the whole-image plain loops, byte for
// byte: a seeded random frame for every zoom from 1 to 400 % with each
// doubling, every small width many times over, 50 % of every small width with
// even and odd heights, and a few large frames, each row-function variant this
// processor runs, whole and split into two ranges of rows, and ZoomImage
// itself. Results are pre-filled with a sentinel, so a byte that one path
// writes and the other leaves alone shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/dib_image.h"
#include "imaging/rows.h"
#include "imaging/zoom.h"
#include "imaging/zoom_rows.h"

namespace {

DibOwner RandomFrame(std::mt19937& rng, int width, int height) {
    DibOwner frame(CreateDibImage(width, height));
    uint8_t* bits = GetDibBits(frame);
    const size_t bytes = static_cast<size_t>(DibStride(width) * height);
    // Now and then a frame of extremes, where the products' truncation shows most.
    const bool extremes = rng() % 5 == 0;
    for (size_t i = 0; i < bytes; ++i)
        bits[i] = extremes ? (rng() % 2 ? 255 : 0) : static_cast<uint8_t>(rng());
    return frame;
}

size_t PixelBytes(const DibOwner& image) {
    return static_cast<size_t>(DibStride(GetDibWidth(image)) * GetDibHeight(image));
}

DibOwner SentinelImage(const ZoomPlan& plan, uint8_t sentinel) {
    DibOwner image(
        CreateDibImage(static_cast<int32_t>(plan.width), static_cast<int32_t>(plan.height)));
    std::memset(GetDibBits(image), sentinel, PixelBytes(image));
    return image;
}

PixelRows RowsOf(const DibOwner& image) {
    return {GetDibBits(image), static_cast<size_t>(DibStride(GetDibWidth(image))),
            GetDibWidth(image), GetDibHeight(image)};
}

bool SamePixels(const DibOwner& a, const DibOwner& b) {
    return std::memcmp(GetDibBits(a), GetDibBits(b), PixelBytes(a)) == 0;
}

// The pixels alone, without the padding at the rows' ends.
bool SameRows(const DibOwner& a, const DibOwner& b) {
    const size_t stride = static_cast<size_t>(DibStride(GetDibWidth(a)));
    for (size_t y = 0; y < GetDibHeight(a); ++y) {
        if (std::memcmp(GetDibBits(a) + y * stride, GetDibBits(b) + y * stride,
                        3 * size_t{GetDibWidth(a)}) != 0)
            return false;
    }
    return true;
}

struct ZoomCase {
    int width;
    int height;
    ZoomSettings zoom;
};

struct Comparison {
    int cases = 0;     // cases with pixels to make
    int compared = 0;  // variant runs held to the reference, whole and split
};

// Each case's reference, then every variant that this processor runs, whole
// and split at a random row, and the resampler itself, held to it.
Comparison CompareWithReference(const std::vector<ZoomCase>& cases, std::mt19937& rng) {
    Comparison count;
    for (const ZoomCase& c : cases) {
        const ZoomPlan plan = PlanZoom(c.width, c.height, c.zoom);
        const bool enlarge = plan.step == ZoomStep::kEnlarge && plan.virtualHeight > 0;
        const bool reduce = plan.step == ZoomStep::kReduce && plan.height > 0;
        if (!enlarge && !reduce) continue;
        ++count.cases;
        SCOPED_TRACE(testing::Message()
                     << "frame " << c.width << "x" << c.height << " zoom " << c.zoom.zoomPercent
                     << " double " << c.zoom.doubleWidth << c.zoom.doubleHeight);
        const DibOwner frame = RandomFrame(rng, c.width, c.height);
        const uint8_t sentinel = static_cast<uint8_t>(rng());
        const DibOwner reference = SentinelImage(plan, sentinel);
        if (enlarge) {
            EnlargePixelsReference(frame.get(), plan, reference.get());
        } else {
            ReducePixelsReference(frame.get(), reference.get());
        }
        for (const RowFunctions* rows : SupportedRowVariants()) {
            SCOPED_TRACE(rows->name);
            const DibOwner whole = SentinelImage(plan, sentinel);
            const DibOwner parts = SentinelImage(plan, sentinel);
            if (enlarge) {
                EnlargePixels(frame.get(), plan, whole.get(), *rows);
                const EnlargeLayout layout = PlanEnlargedRows(
                    RowsOf(frame), RowsOf(parts), static_cast<uint32_t>(plan.virtualWidth),
                    static_cast<uint32_t>(plan.height), plan.stacked);
                const uint32_t split = static_cast<uint32_t>(rng() % (layout.virtualHeight + 1));
                RenderEnlargedRows(layout, split, layout.virtualHeight, *rows);
                RenderEnlargedRows(layout, 0, split, *rows);
            } else {
                ReducePixels(frame.get(), whole.get(), *rows);
                const ReduceLayout layout = PlanReducedRows(RowsOf(frame), RowsOf(parts));
                const uint32_t split = static_cast<uint32_t>(rng() % (layout.result.height + 1));
                RenderReducedRows(layout, split, layout.result.height, *rows);
                RenderReducedRows(layout, 0, split, *rows);
            }
            EXPECT_TRUE(SamePixels(whole, reference));
            EXPECT_TRUE(SamePixels(parts, reference));
            ++count.compared;
        }
        const DibOwner zoomed = ZoomImage(DibOwner(CopyDibImage(frame.get())), c.zoom);
        EXPECT_TRUE(zoomed != nullptr && SameRows(zoomed, reference));
        if (testing::Test::HasFailure()) break;  // one case's trace is enough
    }
    return count;
}

int SmallSide(std::mt19937& rng) {
    return 1 + static_cast<int>(rng() % 70);
}

// Every zoom on a frame of a random small size, once with no doubling, once
// doubling the width and once the height (the parameter: 0, 1, 2).
class EveryZoomTest : public testing::TestWithParam<int32_t> {};

TEST_P(EveryZoomTest, MatchesTheReference) {
    const int32_t doubling = GetParam();
    std::mt19937 rng(0x200b + static_cast<uint32_t>(doubling));
    std::vector<ZoomCase> cases;
    for (int32_t zoom = 1; zoom <= 400; ++zoom)
        cases.push_back({SmallSide(rng), SmallSide(rng), {zoom, doubling == 1, doubling == 2}});
    const Comparison count = CompareWithReference(cases, rng);
    EXPECT_GT(count.cases, 300);
    EXPECT_EQ(count.compared, count.cases * static_cast<int>(SupportedRowVariants().size()));
}

std::string DoublingName(const testing::TestParamInfo<int32_t>& param) {
    static const char* const kNames[] = {"NoDoubling", "DoubleWidth", "DoubleHeight"};
    return kNames[param.param];
}

INSTANTIATE_TEST_SUITE_P(ZoomRowsTest, EveryZoomTest, testing::Values(0, 1, 2), DoublingName);

// Every width from 1 to 70 at random zooms, so that each leftover width of
// the vector loops meets blends, copies and the last column.
TEST(ZoomRowsTest, EverySmallWidthMatchesTheReference) {
    std::mt19937 rng(0x70);
    std::vector<ZoomCase> cases;
    for (int width = 1; width <= 70; ++width)
        for (int round = 0; round < 10; ++round)
            cases.push_back({width, SmallSide(rng), {1 + static_cast<int32_t>(rng() % 400), 0, 0}});
    const Comparison count = CompareWithReference(cases, rng);
    EXPECT_GT(count.cases, 500);
    EXPECT_EQ(count.compared, count.cases * static_cast<int>(SupportedRowVariants().size()));
}

// 50 % of every width from 1 to 70, with even and odd heights, so that the
// columns and the rows halving together (one pass per result row), either one
// alone, and neither are all met; and full-HD frames with each side even or odd.
TEST(ZoomRowsTest, HalvingMatchesTheReference) {
    std::mt19937 rng(0x5050);
    std::vector<ZoomCase> cases;
    for (int width = 1; width <= 70; ++width)
        for (int round = 0; round < 4; ++round)
            cases.push_back(
                {width, 2 * (1 + static_cast<int>(rng() % 35)) - round % 2, {50, 0, 0}});
    for (int width : {1920, 1921})
        for (int height : {1080, 1081}) cases.push_back({width, height, {50, 0, 0}});
    int bothHalve = 0;
    for (const ZoomCase& c : cases) {
        const ZoomPlan plan = PlanZoom(c.width, c.height, c.zoom);
        const ReduceLayout layout = PlanReducedRows(
            {nullptr, 0, static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height)},
            {nullptr, 0, static_cast<uint32_t>(plan.width), static_cast<uint32_t>(plan.height)});
        bothHalve += layout.columns.halving && layout.lines.halving ? 1 : 0;
    }
    EXPECT_GT(bothHalve, 60);
    const Comparison count = CompareWithReference(cases, rng);
    EXPECT_GT(count.cases, 250);
    EXPECT_EQ(count.compared, count.cases * static_cast<int>(SupportedRowVariants().size()));
}

TEST(ZoomRowsTest, LargeFramesMatchTheReference) {
    std::mt19937 rng(0x781);
    std::vector<ZoomCase> cases;
    for (ZoomSettings zoom :
         {ZoomSettings{200, 0, 0}, ZoomSettings{100, 1, 0}, ZoomSettings{100, 0, 1},
          ZoomSettings{50, 0, 0}, ZoomSettings{137, 0, 0}, ZoomSettings{73, 0, 0}})
        cases.push_back({1921, 9, zoom});
    for (ZoomSettings zoom : {ZoomSettings{200, 0, 0}, ZoomSettings{33, 0, 0}})
        cases.push_back({641, 479, zoom});
    const Comparison count = CompareWithReference(cases, rng);
    EXPECT_EQ(count.cases, 8);
    EXPECT_EQ(count.compared, 8 * static_cast<int>(SupportedRowVariants().size()));
}

}  // namespace
