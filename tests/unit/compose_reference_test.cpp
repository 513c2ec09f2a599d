// The row renderer against the pixel-by-pixel reference: seeded random frames
// of odd and even sizes, random crops, every mode, both eye orders. Outputs are
// pre-filled with a sentinel, so a byte that one renderer writes and the other
// leaves alone shows as a difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>

#include "base/dib_alloc.h"
#include "imaging/compose.h"
#include "imaging/compose_plan.h"

namespace {

DibImage RandomFrame(std::mt19937& rng, int width, int height) {
    DibImage frame = CreateDibImage(width, height);
    uint8_t* bits = GetDibBits(frame);
    const size_t bytes = static_cast<size_t>(DibStride(width) * height);
    for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(rng());
    return frame;
}

size_t BlockBytes(DibImage image) {
    return DibBlockBytes(GetDibWidth(image), GetDibHeight(image));
}

// Sentinel over everything behind the header: rows and padding.
DibImage SentinelImage(const ComposePlan& plan, uint8_t sentinel) {
    DibImage image = CreateDibImage(plan.resultWidth, plan.resultHeight);
    std::memset(GetDibBits(image), sentinel, BlockBytes(image) - DIB_HEADER_BYTES);
    return image;
}

int32_t RandomCrop(std::mt19937& rng, int limit) {
    // Mostly small crops that leave a window, now and then none at all.
    if (rng() % 3 == 0) return 0;
    return static_cast<int32_t>(rng() % static_cast<uint32_t>(limit + 1));
}

TEST(ComposeReferenceTest, RowRendererMatchesReferenceByteForByte) {
    const long liveAtStart = LiveDibBlocks();
    const int32_t modes[] = {-7, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 80, 81};
    std::mt19937 rng(0x5eed1234);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        const int width = 1 + static_cast<int>(rng() % 41);
        const int height = static_cast<int>(rng() % 18);
        DibImage frame = RandomFrame(rng, width, height);
        const int half = width / 2;
        const int32_t posX = RandomCrop(rng, half / 2 + 1);
        const int32_t negX = RandomCrop(rng, half / 2 + 1);
        const int32_t posY = RandomCrop(rng, height / 2 + 1);
        const int32_t negY = RandomCrop(rng, height / 2 + 1);
        for (int32_t mode : modes) {
            for (int32_t swap : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "round " << round << " frame " << width << "x" << height << " crop "
                             << posX << "," << posY << "," << negX << "," << negY << " mode "
                             << mode << " swap " << swap);
                ComposePlan plan;
                if (!PlanStereoPair(frame, posX, posY, negX, negY, mode, swap, &plan)) continue;
                for (uint8_t sentinel : {uint8_t{0xA5}, uint8_t{0x00}, uint8_t{0xFF}}) {
                    DibImage fast = SentinelImage(plan, sentinel);
                    DibImage reference = SentinelImage(plan, sentinel);
                    RenderStereoPair(plan, frame, fast);
                    RenderStereoPairReference(plan, frame, reference);
                    const size_t bytes = BlockBytes(fast);
                    ASSERT_EQ(std::memcmp(fast, reference, bytes), 0)
                        << "sentinel " << int{sentinel};
                    FreeDibImage(fast);
                    FreeDibImage(reference);
                }
                // And through the public entry points, the result drawn into a
                // block that comes dirty, as a reused one does.
                FillUnclearedDibBlocks(1 + static_cast<int>(rng() % 255));
                const DibOwner fast = ComposeStereoPair(frame, posX, posY, negX, negY, mode, swap);
                FillUnclearedDibBlocks(-1);
                const DibOwner reference =
                    ComposeStereoPairReference(frame, posX, posY, negX, negY, mode, swap);
                ASSERT_NE(fast, nullptr);
                ASSERT_NE(reference, nullptr);
                ASSERT_EQ(std::memcmp(fast.get(), reference.get(), BlockBytes(fast.get())), 0);
                ++compared;
            }
        }
        FreeDibImage(frame);
    }
    // The sweep must not have been skipped by plans that all failed.
    EXPECT_GT(compared, 4000);
    EXPECT_EQ(LiveDibBlocks(), liveAtStart);
}

}  // namespace
