// Every row-function variant this processor runs, drawing whole compositions
// and row ranges of them, against the pixel-by-pixel reference: thousands of
// seeded random frames of every small width and some large ones, random
// crops, every mode, both eye orders. Results are pre-filled with a sentinel,
// so a byte that one renderer writes and the other leaves alone shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "base/dib_image.h"
#include "imaging/compose_plan.h"
#include "imaging/rows.h"

namespace {

DibImage RandomFrame(std::mt19937& rng, int width, int height) {
    DibImage frame = CreateDibImage(width, height);
    uint8_t* bits = GetDibBits(frame);
    const size_t bytes = static_cast<size_t>(DibStride(width) * height);
    for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(rng());
    return frame;
}

size_t PixelBytes(DibImage image) {
    return static_cast<size_t>(DibStride(GetDibWidth(image)) * GetDibHeight(image));
}

DibImage SentinelImage(const ComposePlan& plan, uint8_t sentinel) {
    DibImage image = CreateDibImage(plan.resultWidth, plan.resultHeight);
    std::memset(GetDibBits(image), sentinel, PixelBytes(image));
    return image;
}

int32_t RandomCrop(std::mt19937& rng, int limit) {
    if (rng() % 3 == 0) return 0;
    return static_cast<int32_t>(rng() % static_cast<uint32_t>(limit + 1));
}

// An even row to split the rendering at, from 0 to m.
int32_t EvenSplit(std::mt19937& rng, int32_t m) {
    const int32_t split = static_cast<int32_t>(rng() % static_cast<uint32_t>(m + 1));
    return split - split % 2;
}

struct FrameSize {
    int width;
    int height;
};

// Every width from 1 to 70 many times over, heights 1 to 70, then a few large.
std::vector<FrameSize> Sizes(std::mt19937& rng) {
    std::vector<FrameSize> sizes;
    for (int round = 0; round < 30; ++round)
        for (int width = 1; width <= 70; ++width)
            sizes.push_back({width, 1 + static_cast<int>(rng() % 70)});
    for (FrameSize large : {FrameSize{1921, 5}, FrameSize{3840, 3}, FrameSize{1283, 17}})
        sizes.push_back(large);
    return sizes;
}

TEST(ComposeRowsTest, EveryVariantMatchesTheReference) {
    const int32_t modes[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 80};
    std::mt19937 rng(0x7a57);
    int compared = 0;
    for (const FrameSize size : Sizes(rng)) {
        DibImage frame = RandomFrame(rng, size.width, size.height);
        const int half = size.width / 2;
        const int32_t posX = RandomCrop(rng, half / 2 + 1);
        const int32_t negX = RandomCrop(rng, half / 2 + 1);
        const int32_t posY = RandomCrop(rng, size.height / 2 + 1);
        const int32_t negY = RandomCrop(rng, size.height / 2 + 1);
        const uint8_t sentinel = static_cast<uint8_t>(rng());
        for (int32_t mode : modes) {
            for (int32_t swap : {0, 1}) {
                ComposePlan plan;
                if (!PlanStereoPair(frame, posX, posY, negX, negY, mode, swap, &plan)) continue;
                DibImage reference = SentinelImage(plan, sentinel);
                RenderStereoPairReference(plan, frame, reference);
                const int32_t split = EvenSplit(rng, plan.m);
                for (const RowFunctions* rows : SupportedRowVariants()) {
                    SCOPED_TRACE(testing::Message()
                                 << rows->name << " frame " << size.width << "x" << size.height
                                 << " crop " << posX << "," << posY << "," << negX << "," << negY
                                 << " mode " << mode << " swap " << swap << " split " << split);
                    DibImage whole = SentinelImage(plan, sentinel);
                    RenderStereoRows(plan, frame, whole, 0, plan.m, *rows);
                    DibImage parts = SentinelImage(plan, sentinel);
                    RenderStereoRows(plan, frame, parts, split, plan.m, *rows);
                    RenderStereoRows(plan, frame, parts, 0, split, *rows);
                    const size_t bytes = PixelBytes(reference);
                    ASSERT_EQ(std::memcmp(GetDibBits(whole), GetDibBits(reference), bytes), 0);
                    ASSERT_EQ(std::memcmp(GetDibBits(parts), GetDibBits(reference), bytes), 0);
                    FreeDibImage(whole);
                    FreeDibImage(parts);
                    ++compared;
                }
                FreeDibImage(reference);
            }
        }
        FreeDibImage(frame);
    }
    EXPECT_GT(compared, 20000);
}

}  // namespace
