#include "base/dib_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/dib_alloc.h"
#include "unit/imaging_fixture.h"

namespace {

using DibImageTest = ImageLeakTest;

const uint8_t* Bytes(DibImage image) {
    return reinterpret_cast<const uint8_t*>(image);
}

// Every byte of a fresh block is zero, up to the last byte of its last row.
// Under ASan this also proves the block is as long as it must be.
void ExpectZeroFrom(DibImage image, size_t from, size_t to) {
    const uint8_t* p = Bytes(image);
    size_t nonZero = 0;
    for (size_t i = from; i < to; ++i) nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0u) << "in bytes " << from << " to " << to;
}

TEST_F(DibImageTest, StrideAndHeaderOfSmallWidths) {
    const struct {
        int32_t width;
        int64_t stride;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(DibStride(c.width), c.stride);
        for (int32_t height : {0, 1, 3}) {
            DibImage image = CreateDibImage(c.width, height);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->biSize, 40u);
            EXPECT_EQ(image->biWidth, c.width);
            EXPECT_EQ(image->biHeight, height);
            EXPECT_EQ(image->biPlanes, 1);
            EXPECT_EQ(image->biBitCount, 24);
            EXPECT_EQ(image->biCompression, 0u);
            EXPECT_EQ(image->biSizeImage, static_cast<uint32_t>(c.stride * height));
            EXPECT_EQ(GetDibWidth(image), c.width);
            EXPECT_EQ(GetDibHeight(image), height);
            EXPECT_EQ(GetDibHeaderSize(image), 40u);
            EXPECT_EQ(GetDibBits(image), Bytes(image) + 40);
            ExpectZeroFrom(image, 24, 40 + static_cast<size_t>(c.stride * height));
            EXPECT_EQ(DibBlockBytes(c.width, height), 40 + static_cast<size_t>(c.stride * height));
            FreeDibImage(image);
        }
    }
}

TEST_F(DibImageTest, Block800x600) {
    DibImage image = CreateDibImage(800, 600);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(DibStride(800), 2400);
    EXPECT_EQ(image->biSizeImage, 1440000u);
    EXPECT_EQ(GetDibBits(image), Bytes(image) + 40);
    // The header and the rows, and nothing after the last row.
    const size_t block = 1440040;
    EXPECT_EQ(DibBlockBytes(800, 600), block);
    ExpectZeroFrom(image, 40, block);
    FreeDibImage(image);
}

#if defined(__SANITIZE_ADDRESS__)
// The block ends with the last row, so a read one byte past it is a fault that
// AddressSanitizer reports, not a quiet read of spare bytes.
TEST_F(DibImageTest, ReadPastTheLastRowIsCaught) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DibImage image = CreateDibImage(5, 3);
    ASSERT_NE(image, nullptr);
    const volatile uint8_t* end = Bytes(image) + DibBlockBytes(5, 3);
    EXPECT_EQ(end[-1], 0);
    EXPECT_DEATH(static_cast<void>(end[0]), "heap-buffer-overflow");
    FreeDibImage(image);
}
#endif

TEST_F(DibImageTest, PixelAddressCountsLinesFromTheTop) {
    DibImage image = CreateDibImage(3, 2);
    ASSERT_NE(image, nullptr);
    // Stored row 0 is the bottom line of the picture.
    EXPECT_EQ(DibPixel(image, 0, 1), GetDibBits(image));
    EXPECT_EQ(DibPixel(image, 2, 1), GetDibBits(image) + 6);
    EXPECT_EQ(DibPixel(image, 0, 0), GetDibBits(image) + 12);
    EXPECT_EQ(DibPixel(image, 1, 0), GetDibBits(image) + 15);
    FreeDibImage(image);
}

TEST_F(DibImageTest, ColourTableLiesBetweenHeaderAndRows) {
    const struct {
        uint32_t headerSize;
        uint32_t clrUsed;
        uint16_t bitCount;
        size_t rowsAfterHeader;
    } cases[] = {
        {40, 16, 4, 64},                    // colours used wins over the bit count
        {36, 16, 4, 64}, {40, 0, 8, 1024},  // 2^8 entries
        {40, 0, 1, 8},   {40, 0, 4, 64},   {40, 0, 24, 0},
        {40, 0, 32, 0},  {40, 3, 24, 12},  // an optional palette of a true-colour bitmap
        {12, 16, 1, 8},                    // too short a header to carry colours used
        {124, 2, 8, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.headerSize << "/" << c.clrUsed << "/" << c.bitCount);
        DibHeader header{};
        header.biSize = c.headerSize;
        header.biClrUsed = c.clrUsed;
        header.biBitCount = c.bitCount;
        // The address is only computed, never dereferenced.
        const uintptr_t expected =
            reinterpret_cast<uintptr_t>(&header) + c.headerSize + c.rowsAfterHeader;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(GetDibBits(&header)), expected);
    }
}

TEST_F(DibImageTest, DimensionsAreReadAsLow16Bits) {
    DibHeader header{};
    header.biSize = 40;
    header.biWidth = 0x12345;
    header.biHeight = -2;
    EXPECT_EQ(GetDibWidth(&header), 0x2345);
    EXPECT_EQ(GetDibHeight(&header), 0xFFFE);
}

TEST_F(DibImageTest, NoneIsAcceptedEverywhere) {
    EXPECT_EQ(GetDibWidth(nullptr), 0);
    EXPECT_EQ(GetDibHeight(nullptr), 0);
    EXPECT_EQ(GetDibHeaderSize(nullptr), 0u);
    EXPECT_EQ(GetDibBits(nullptr), nullptr);
    EXPECT_EQ(CopyDibImage(nullptr), nullptr);
    FreeDibImage(nullptr);
    EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
}

TEST_F(DibImageTest, CopyDuplicatesTheWholeBlock) {
    for (int32_t width : {1, 4, 7, 800}) {
        for (int32_t height : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            DibImage image = CreateDibImage(width, height);
            ASSERT_NE(image, nullptr);
            const size_t block = DibBlockBytes(width, height);
            // Mark rows and padding alike, so a copy that stops early shows.
            uint8_t* bytes = reinterpret_cast<uint8_t*>(image);
            for (size_t i = 40; i < block; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
            DibImage copy = CopyDibImage(image);
            ASSERT_NE(copy, nullptr);
            EXPECT_NE(copy, image);
            EXPECT_EQ(std::memcmp(copy, image, block), 0);
            FreeDibImage(copy);
            FreeDibImage(image);
        }
    }
}

TEST_F(DibImageTest, AllocationFailureGivesNone) {
    FailDibAllocationAfter(1);
    EXPECT_EQ(CreateDibImage(4, 4), nullptr);
    DibImage first = CreateDibImage(4, 4);  // the hook fired once and is off again
    ASSERT_NE(first, nullptr);

    FailDibAllocationAfter(2);
    DibImage second = CreateDibImage(2, 2);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(CopyDibImage(first), nullptr);
    EXPECT_EQ(LiveDibBlocks(), liveAtStart_ + 2);

    FailDibAllocationAfter(1);
    EXPECT_EQ(CreateDibImage(1, 0), nullptr);
    FreeDibImage(second);
    FreeDibImage(first);
}

// An uncleared image has the same header as a cleared one; its rows hold what
// the block held (here the fill hook's byte), and it counts, fails and frees
// like any other block.
TEST_F(DibImageTest, UnclearedImageKeepsItsRowsAsTheyCome) {
    for (int32_t width : {1, 4, 7, 800}) {
        for (int32_t height : {0, 1, 5}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height);
            const size_t block = DibBlockBytes(width, height);
            DibImage cleared = CreateDibImage(width, height);
            FillUnclearedDibBlocks(0xA5);
            DibImage uncleared = CreateDibImageUncleared(width, height);
            FillUnclearedDibBlocks(-1);
            ASSERT_NE(cleared, nullptr);
            ASSERT_NE(uncleared, nullptr);
            EXPECT_EQ(LiveDibBlocks(), liveAtStart_ + 2);
            EXPECT_EQ(std::memcmp(uncleared, cleared, DIB_HEADER_BYTES), 0);
            const uint8_t* rows = Bytes(uncleared);
            EXPECT_EQ(std::count(rows + DIB_HEADER_BYTES, rows + block, 0xA5),
                      static_cast<std::ptrdiff_t>(block - DIB_HEADER_BYTES));
            FreeDibImage(uncleared);
            FreeDibImage(cleared);
        }
    }
    FailDibAllocationAfter(1);
    EXPECT_EQ(CreateDibImageUncleared(4, 4), nullptr);
    EXPECT_EQ(CreateDibImageUncleared(-1, 4), nullptr);
    EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
}

TEST_F(DibImageTest, ImpossibleSizesGiveNone) {
    const struct {
        int32_t width;
        int32_t height;
    } cases[] = {
        {0, 10},
        {-1, 10},
        {-2, 10},
        {-5, 1},
        {INT32_MIN, 1},
        {65536, 1},
        {INT32_MAX, 1},
        {1, -1},
        {10, -600},
        {1, INT32_MIN},
        {1, 65536},
        {1, INT32_MAX},
        {65535, 65535},
        {INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(CreateDibImage(c.width, c.height), nullptr);
        EXPECT_EQ(LiveDibBlocks(), liveAtStart_);
    }
    // The largest sides are still fine when the block stays reasonable.
    DibImage wide = CreateDibImage(65535, 1);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(GetDibWidth(wide), 65535);
    FreeDibImage(wide);
    DibImage tall = CreateDibImage(1, 65535);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(GetDibHeight(tall), 65535);
    FreeDibImage(tall);
}

}  // namespace
