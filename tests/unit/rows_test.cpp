// Every row-function variant this processor runs against the plain reference,
// byte for byte, on seeded random rows of every small width and a few large
// ones. Inputs are vectors of exactly the bytes a function may read, so that
// AddressSanitizer sees any read beyond them; outputs are pre-filled with a
// sentinel and reach 64 bytes past the row, so a byte written by one function
// and left alone by the other shows as a difference.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "imaging/rows.h"
#include "imaging/zoom.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kGuard = 64;

Bytes RandomBytes(std::mt19937& rng, size_t count) {
    Bytes bytes(count);
    // Now and then only the extremes, where saturation and rounding show.
    const bool extremes = rng() % 4 == 0;
    for (uint8_t& b : bytes) b = extremes ? (rng() % 2 ? 255 : 0) : static_cast<uint8_t>(rng());
    return bytes;
}

Bytes Sentinel(size_t count, uint8_t value) {
    return Bytes(count + kGuard, value);
}

// Equal, or where they first differ.
template <typename T>
testing::AssertionResult Same(const std::vector<T>& actual, const std::vector<T>& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    size_t i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    auto at = [i](const std::vector<T>& v) { return i < v.size() ? std::to_string(v[i]) : "end"; };
    return testing::AssertionFailure()
           << "first difference at byte " << i << " of " << expected.size() << ": " << at(actual)
           << " instead of " << at(expected);
}

// The variants to hold to the reference: every one but the reference itself.
std::vector<const RowFunctions*> FastVariants() {
    std::vector<const RowFunctions*> variants = SupportedRowVariants();
    variants.erase(variants.begin());
    return variants;
}

// Widths 1..70 each several times, then a few large ones.
std::vector<int32_t> Widths(std::mt19937& rng, int rounds) {
    std::vector<int32_t> widths;
    for (int r = 0; r < rounds; ++r)
        for (int32_t w = 1; w <= 70; ++w) widths.push_back(w);
    for (int32_t w : {127, 128, 129, 1920, 3841}) widths.push_back(w);
    widths.push_back(200 + static_cast<int32_t>(rng() % 3000));
    return widths;
}

TEST(RowsTest, ProductTableIsTheMultiplyShift) {
    const ProductTableType& T = ProductTable();
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t b = 0; b < 256; ++b)
            ASSERT_EQ(T[a][b], (a * b * 0x8081u) >> 23) << a << " x " << b;
}

TEST(RowsTest, TheChosenVariantIsTheWidestSupported) {
    const std::vector<const RowFunctions*> variants = SupportedRowVariants();
    ASSERT_FALSE(variants.empty());
    // Which variants the other tests compare here, for the log.
    std::string names;
    for (const RowFunctions* v : variants) names += std::string(" ") + v->name;
    std::printf("row variants:%s\n", names.c_str());
    EXPECT_EQ(variants.front(), &ReferenceRows());
    // The widest comes right after the reference.
    EXPECT_EQ(&ChosenRows(), variants.size() > 1 ? variants[1] : variants[0]);
}

// The enlargement's column sampling for a frame width, zoom and doubling, as
// the enlargement steps along a row.
struct ColumnCase {
    uint32_t width;
    uint32_t count;
    uint32_t xStep;
};

ColumnCase EnlargeCase(uint32_t width, uint32_t zoom, int doubling) {
    const uint32_t zoomed = zoom * width / 100;
    // Width doubling stretches the row to twice the zoomed width; height
    // doubling keeps the zoomed width per half.
    const uint32_t count = doubling == 1 ? 2 * zoomed : zoomed;
    const uint32_t xStep =
        count == 0 ? 0 : static_cast<uint32_t>(width * uint64_t{kPositionOne} / count);
    return {width, count, xStep};
}

TEST(RowsTest, EnlargedColumnsMatchTheReference) {
    std::mt19937 rng(0xC01u);
    int compared = 0;
    for (uint32_t zoom = 1; zoom <= 400; ++zoom) {
        for (int doubling = 0; doubling < 3; ++doubling) {
            // The enlargement runs above 100 % and for every doubling.
            if (zoom <= 100 && doubling == 0) continue;
            std::vector<uint32_t> widths = {1 + static_cast<uint32_t>(rng() % 70)};
            if (zoom % 50 == 0 || zoom % 97 == 0) widths.push_back(1920);
            for (uint32_t width : widths) {
                const ColumnCase c = EnlargeCase(width, zoom, doubling);
                SCOPED_TRACE(testing::Message()
                             << "width " << width << " zoom " << zoom << " doubling " << doubling);
                const EnlargeColumns columns = PlanEnlargeColumns(c.width, c.xStep, c.count);
                const Bytes row = RandomBytes(rng, 3 * size_t{width});
                const size_t bytes = 3 * size_t{columns.blendCount};
                Bytes expected = Sentinel(bytes, 0xA5);
                ReferenceRows().blendColumns(row.data(), columns, expected.data());
                for (const RowFunctions* v : FastVariants()) {
                    Bytes actual = Sentinel(bytes, 0xA5);
                    v->blendColumns(row.data(), columns, actual.data());
                    ASSERT_TRUE(Same(actual, expected)) << v->name;
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(compared, 1000);
}

TEST(RowsTest, BlendedRowsMatchTheReference) {
    std::mt19937 rng(0xB1E);
    for (uint32_t weight = 0; weight < 256; ++weight) {
        for (size_t bytes : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{31},
                             size_t{33}, static_cast<size_t>(rng() % 400), size_t{11520}}) {
            const Bytes lower = RandomBytes(rng, bytes);
            const Bytes upper = RandomBytes(rng, bytes);
            Bytes expected = Sentinel(bytes, 0x5A);
            ReferenceRows().blendRows(lower.data(), upper.data(), weight, bytes, expected.data());
            for (const RowFunctions* v : FastVariants()) {
                Bytes actual = Sentinel(bytes, 0x5A);
                v->blendRows(lower.data(), upper.data(), weight, bytes, actual.data());
                ASSERT_TRUE(Same(actual, expected))
                    << v->name << " weight " << weight << " bytes " << bytes;
            }
        }
    }
}

TEST(RowsTest, ReducedColumnsMatchTheReference) {
    std::mt19937 rng(0x4ED);
    for (int32_t width : Widths(rng, 3)) {
        for (uint32_t zoom = 1; zoom < 100; zoom += 1 + static_cast<uint32_t>(width > 70) * 6) {
            const uint32_t resultWidth = zoom * static_cast<uint32_t>(width) / 100;
            if (resultWidth == 0) continue;
            SCOPED_TRACE(testing::Message() << "width " << width << " zoom " << zoom);
            const ReduceColumns columns =
                PlanReduceColumns(static_cast<uint32_t>(width), resultWidth);
            ASSERT_EQ(columns.carry.size(), resultWidth);
            const Bytes row = RandomBytes(rng, 3 * size_t(width));
            Bytes expected = Sentinel(3 * resultWidth, 0x33);
            ReferenceRows().reduceColumns(row.data(), columns, expected.data());
            for (const RowFunctions* v : FastVariants()) {
                Bytes actual = Sentinel(3 * resultWidth, 0x33);
                v->reduceColumns(row.data(), columns, actual.data());
                ASSERT_TRUE(Same(actual, expected)) << v->name;
            }
        }
    }
}

TEST(RowsTest, AccumulatedAndFinishedRowsMatchTheReference) {
    std::mt19937 rng(0xACC);
    for (int32_t width : Widths(rng, 2)) {
        const size_t bytes = 3 * size_t(width);
        const Bytes row = RandomBytes(rng, bytes);
        // Weights of 13 bits; sums that stay within what a result pixel gathers.
        const uint32_t weight = static_cast<uint32_t>(rng() % 8193);
        std::vector<uint32_t> start(bytes);
        for (uint32_t& s : start)
            s = static_cast<uint32_t>(rng() % (255 * 8192 - 255 * weight + 1));
        std::vector<uint32_t> expected = start;
        ReferenceRows().accumulateRow(row.data(), weight, bytes, expected.data());
        Bytes expectedOut = Sentinel(bytes, 0x77);
        ReferenceRows().finishRow(expected.data(), bytes, expectedOut.data());
        for (const RowFunctions* v : FastVariants()) {
            SCOPED_TRACE(testing::Message() << v->name << " width " << width);
            std::vector<uint32_t> actual = start;
            v->accumulateRow(row.data(), weight, bytes, actual.data());
            ASSERT_TRUE(Same(actual, expected));
            Bytes actualOut = Sentinel(bytes, 0x77);
            v->finishRow(actual.data(), bytes, actualOut.data());
            ASSERT_TRUE(Same(actualOut, expectedOut));
        }
    }
}

// Two rows halved both ways: every variant's fused function equals the
// reference's, and the reference equals what the separate steps make of the
// same rows (each row's halved columns, then the rows' floored average), which
// is the arithmetic the general reduction follows at 50 %.
TEST(RowsTest, HalvedRowsMatchTheSeparateSteps) {
    std::mt19937 rng(0x4A1F);
    for (int32_t resultWidth : Widths(rng, 4)) {
        SCOPED_TRACE(testing::Message() << "result width " << resultWidth);
        const uint32_t count = static_cast<uint32_t>(resultWidth);
        const size_t bytes = 3 * size_t{count};
        const Bytes lower = RandomBytes(rng, 2 * bytes);
        const Bytes upper = RandomBytes(rng, 2 * bytes);
        const uint8_t sentinel = static_cast<uint8_t>(rng());
        const ReduceColumns columns = PlanReduceColumns(2 * count, count);
        ASSERT_TRUE(columns.halving);
        Bytes lowerColumns(bytes), upperColumns(bytes);
        ReferenceRows().reduceColumns(lower.data(), columns, lowerColumns.data());
        ReferenceRows().reduceColumns(upper.data(), columns, upperColumns.data());
        Bytes separate = Sentinel(bytes, sentinel);
        ReferenceRows().average(lowerColumns.data(), upperColumns.data(), bytes, separate.data());
        Bytes expected = Sentinel(bytes, sentinel);
        ReferenceRows().halveRows(lower.data(), upper.data(), count, expected.data());
        ASSERT_TRUE(Same(expected, separate));
        for (const RowFunctions* v : FastVariants()) {
            Bytes actual = Sentinel(bytes, sentinel);
            v->halveRows(lower.data(), upper.data(), count, actual.data());
            ASSERT_TRUE(Same(actual, expected)) << v->name;
        }
    }
}

// The compose rows of two images, each its own exact block. Mode 8 may read
// the two pixels before the second image's row, so that row has them in front.
struct PairRows {
    Bytes f;
    Bytes sWithLead;
    const uint8_t* s() const { return sWithLead.data() + 6; }
};

PairRows RandomPair(std::mt19937& rng, int32_t n) {
    return {RandomBytes(rng, 3 * size_t(n)), RandomBytes(rng, 3 * size_t(n) + 6)};
}

using PairRowFunction = void (*)(const uint8_t*, const uint8_t*, int32_t, uint8_t*);

struct PairMode {
    const char* name;
    PairRowFunction RowFunctions::*function;
};

const PairMode kPairModes[] = {
    {"gray", &RowFunctions::gray},
    {"color", &RowFunctions::color},
    {"halfColor", &RowFunctions::halfColor},
    {"dubois", &RowFunctions::dubois},
    {"yellowBlue", &RowFunctions::yellowBlue},
    {"columnInterlace", &RowFunctions::columnInterlace},
};

TEST(RowsTest, ComposeRowsMatchTheReference) {
    std::mt19937 rng(0xC0DE);
    for (int32_t n : Widths(rng, 6)) {
        const PairRows pair = RandomPair(rng, n);
        const size_t bytes = 3 * size_t(n);
        const uint8_t sentinel = static_cast<uint8_t>(rng());
        for (const PairMode& mode : kPairModes) {
            Bytes expected = Sentinel(bytes, sentinel);
            (ReferenceRows().*mode.function)(pair.f.data(), pair.s(), n, expected.data());
            for (const RowFunctions* v : FastVariants()) {
                Bytes actual = Sentinel(bytes, sentinel);
                (v->*mode.function)(pair.f.data(), pair.s(), n, actual.data());
                ASSERT_TRUE(Same(actual, expected)) << v->name << " " << mode.name << " n " << n;
            }
        }
        {
            Bytes expected = Sentinel(bytes, sentinel);
            ReferenceRows().mirror(pair.f.data(), n, expected.data());
            for (const RowFunctions* v : FastVariants()) {
                Bytes actual = Sentinel(bytes, sentinel);
                v->mirror(pair.f.data(), n, actual.data());
                ASSERT_TRUE(Same(actual, expected)) << v->name << " mirror n " << n;
            }
        }
        {
            Bytes expected = Sentinel(bytes, sentinel);
            ReferenceRows().average(pair.f.data(), pair.s(), bytes, expected.data());
            for (const RowFunctions* v : FastVariants()) {
                Bytes actual = Sentinel(bytes, sentinel);
                v->average(pair.f.data(), pair.s(), bytes, actual.data());
                ASSERT_TRUE(Same(actual, expected)) << v->name << " average n " << n;
            }
        }
        for (bool lead : {false, true}) {
            Bytes expected = Sentinel(bytes, sentinel);
            ReferenceRows().sharpLcd(pair.f.data(), pair.s(), n, lead, expected.data());
            for (const RowFunctions* v : FastVariants()) {
                Bytes actual = Sentinel(bytes, sentinel);
                v->sharpLcd(pair.f.data(), pair.s(), n, lead, actual.data());
                ASSERT_TRUE(Same(actual, expected))
                    << v->name << " sharpLcd n " << n << " lead " << lead;
            }
        }
        for (bool withUpper : {false, true}) {
            Bytes expectedLower = Sentinel(bytes, sentinel);
            Bytes expectedUpper = Sentinel(bytes, sentinel);
            ReferenceRows().checkerboard(pair.f.data(), pair.s(), n, expectedLower.data(),
                                         withUpper ? expectedUpper.data() : nullptr);
            for (const RowFunctions* v : FastVariants()) {
                Bytes lower = Sentinel(bytes, sentinel);
                Bytes upper = Sentinel(bytes, sentinel);
                v->checkerboard(pair.f.data(), pair.s(), n, lower.data(),
                                withUpper ? upper.data() : nullptr);
                ASSERT_TRUE(Same(lower, expectedLower)) << v->name << " checkerboard n " << n;
                ASSERT_TRUE(Same(upper, expectedUpper)) << v->name << " checkerboard n " << n;
            }
        }
    }
}

// Frames that differ by noise around the tolerance, and bright and dark greens
// around the floor, so that every branch of the decision is taken.
TEST(RowsTest, ChangeCountsMatchTheReference) {
    std::mt19937 rng(0xD1FF);
    for (int32_t width : Widths(rng, 4)) {
        const size_t bytes = 3 * size_t(width);
        const Bytes before = RandomBytes(rng, bytes);
        Bytes now = before;
        const uint32_t spread = 1 + rng() % 8;
        for (uint8_t& b : now) {
            const int moved =
                b + static_cast<int>(rng() % (2 * spread + 1)) - static_cast<int>(spread);
            b = static_cast<uint8_t>(moved < 0 ? 0 : moved > 255 ? 255 : moved);
        }
        if (rng() % 3 == 0) now = RandomBytes(rng, bytes);
        const uint8_t tolerance = static_cast<uint8_t>(rng() % 4);
        const uint8_t floor = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : 50);
        std::vector<int32_t> start(static_cast<size_t>(width));
        for (int32_t& c : start) c = static_cast<int32_t>(rng() % 1000);
        std::vector<int32_t> expected = start;
        const int32_t expectedCount = ReferenceRows().countChanges(
            now.data(), before.data(), width, tolerance, floor, expected.data());
        for (const RowFunctions* v : FastVariants()) {
            SCOPED_TRACE(testing::Message() << v->name << " width " << width);
            std::vector<int32_t> actual = start;
            EXPECT_EQ(
                v->countChanges(now.data(), before.data(), width, tolerance, floor, actual.data()),
                expectedCount);
            ASSERT_TRUE(Same(actual, expected));
        }
    }
}

}  // namespace
