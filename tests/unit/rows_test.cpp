// Every row-function variant this processor runs against the plain reference,
// byte for byte, on seeded random rows of every small width and a few large
// ones. Inputs are vectors of exactly the bytes a function may read, so that
// AddressSanitizer sees any read beyond them; outputs are pre-filled with a
// sentinel and reach 64 bytes past the row, so a byte written by one function
// and left alone by the other shows as a difference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "imaging/compose_plan.h"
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

// AnaglyphGray is a function of three bytes. Through every variant's grey
// rows, in both images: every blue and green with every fifth red (0 to 255),
// and every pixel whose weighted sum is a multiple of 1000 (the greys among
// them), where only the doubles decide.
TEST(RowsTest, GrayOverAGridOfEveryPixelMatchesTheReference) {
    std::vector<Bytes> rows;
    for (int red = 0; red < 256; red += 5) {
        Bytes row;
        for (int k = 0; k < 65536; ++k)
            row.insert(row.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8),
                                   static_cast<uint8_t>(red)});
        rows.push_back(row);
    }
    Bytes multiples;
    for (int k = 0; k < 1 << 24; ++k) {
        const uint8_t pixel[3] = {static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8),
                                  static_cast<uint8_t>(k >> 16)};
        if ((114 * pixel[0] + 587 * pixel[1] + 299 * pixel[2]) % 1000 == 0)
            multiples.insert(multiples.end(), pixel, pixel + 3);
    }
    ASSERT_EQ(multiples.size(), 3u * 16774);
    rows.push_back(multiples);
    for (const Bytes& f : rows) {
        // The second image runs backwards.
        Bytes s(f.size());
        for (size_t i = 0; i < f.size(); i += 3) std::copy_n(&f[i], 3, &s[f.size() - 3 - i]);
        const int32_t n = static_cast<int32_t>(f.size() / 3);
        Bytes expected = Sentinel(f.size(), 0x3C);
        ReferenceRows().gray(f.data(), s.data(), n, expected.data());
        for (const RowFunctions* v : FastVariants()) {
            Bytes actual = Sentinel(f.size(), 0x3C);
            v->gray(f.data(), s.data(), n, actual.data());
            ASSERT_TRUE(Same(actual, expected)) << v->name << " red " << int{f[2]};
        }
    }
}

// The Dubois sums of a pixel pair, exactly, in units of 1e-8 (the weights have
// at most 8 decimals): blue, green, red.
void DuboisSums(const uint8_t* f, const uint8_t* s, int64_t sums[3]) {
    const int64_t fb = f[0], fg = f[1], fr = f[2], sb = s[0], sg = s[1], sr = s[2];
    sums[0] =
        122640000 * sb - 2059710 * fg - 11296100 * sg - 7215270 * sr - 1521610 * fr - 546856 * fb;
    sums[1] =
        37847600 * sr - 3782460 * fg - 1575890 * fb - 4008220 * fr + 73364000 * sg - 1845030 * sb;
    sums[2] =
        45610000 * fr + 17638100 * fb + 50048400 * fg - 4347060 * sr - 8793880 * sg - 155529 * sb;
}

void RandomPixel(std::mt19937& rng, uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(rng());
}

void GreyPixel(std::mt19937& rng, uint8_t* p) {
    p[0] = p[1] = p[2] = static_cast<uint8_t>(rng());
}

// Pixel pairs where the fast arithmetic of the weighted anaglyphs is least
// sure: grey pixels (whose weights add up to whole numbers), equal pairs,
// grey sums on multiples of 1000 and Dubois sums within 1e-3 of an integer,
// and runs that mix them with random pairs inside one register.
struct HardPairs {
    const char* name;
    void (*make)(std::mt19937& rng, uint8_t* f, uint8_t* s);
};

const HardPairs kHardPairs[] = {
    {"random",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         RandomPixel(rng, f);
         RandomPixel(rng, s);
     }},
    {"grey",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         GreyPixel(rng, f);
         GreyPixel(rng, s);
     }},
    {"equal grey",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         GreyPixel(rng, f);
         std::copy(f, f + 3, s);
     }},
    {"equal",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         RandomPixel(rng, f);
         std::copy(f, f + 3, s);
     }},
    {"grey sums on thousands",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         for (uint8_t* p : {f, s}) {
             do RandomPixel(rng, p);
             while ((114 * p[0] + 587 * p[1] + 299 * p[2]) % 1000 != 0);
         }
     }},
    {"Dubois sums near integers",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         for (;;) {
             RandomPixel(rng, f);
             RandomPixel(rng, s);
             int64_t sums[3];
             DuboisSums(f, s, sums);
             for (int64_t sum : sums) {
                 const int64_t fraction = ((sum % 100000000) + 100000000) % 100000000;
                 if (fraction < 100000 || fraction > 100000000 - 100000) return;
             }
         }
     }},
    {"mixed runs",
     [](std::mt19937& rng, uint8_t* f, uint8_t* s) {
         const uint32_t kind = rng() % 8;
         if (kind < 3) {
             GreyPixel(rng, f);
             std::copy(f, f + 3, s);
         } else if (kind < 5) {
             GreyPixel(rng, f);
             GreyPixel(rng, s);
         } else {
             RandomPixel(rng, f);
             RandomPixel(rng, s);
         }
     }},
};

TEST(RowsTest, WeightedAnaglyphsOnHardPixelsMatchTheReference) {
    const PairMode weighted[] = {{"gray", &RowFunctions::gray},
                                 {"halfColor", &RowFunctions::halfColor},
                                 {"dubois", &RowFunctions::dubois}};
    std::mt19937 rng(0xD0B0);
    for (const HardPairs& hard : kHardPairs) {
        for (int32_t n : Widths(rng, 1)) {
            PairRows pair{Bytes(3 * size_t(n)), Bytes(3 * size_t(n) + 6)};
            for (int32_t x = 0; x < n; ++x)
                hard.make(rng, pair.f.data() + 3 * x, pair.sWithLead.data() + 6 + 3 * x);
            const size_t bytes = 3 * size_t(n);
            for (const PairMode& mode : weighted) {
                Bytes expected = Sentinel(bytes, 0xC3);
                (ReferenceRows().*mode.function)(pair.f.data(), pair.s(), n, expected.data());
                for (const RowFunctions* v : FastVariants()) {
                    Bytes actual = Sentinel(bytes, 0xC3);
                    (v->*mode.function)(pair.f.data(), pair.s(), n, actual.data());
                    ASSERT_TRUE(Same(actual, expected))
                        << v->name << " " << mode.name << " " << hard.name << " n " << n;
                }
            }
        }
    }
}

// The drops of grey results give the reference's own results: every grey
// result is v or v - 1.
TEST(RowsTest, GreyAnaglyphTableGivesTheReferenceResults) {
    const GreyAnaglyphTable& table = GreyAnaglyphs();
    auto drop = [](const uint32_t bits[8], int v) {
        return static_cast<int>(bits[v / 32] >> (v % 32) & 1);
    };
    int drops = 0;
    for (int v = 0; v < 256; ++v) {
        SCOPED_TRACE(v);
        const uint8_t grey[3] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v),
                                 static_cast<uint8_t>(v)};
        uint8_t out[3];
        ReferenceRows().gray(grey, grey, 1, out);
        EXPECT_EQ(out[kRed], v - drop(table.grayDrops, v));
        drops += drop(table.grayDrops, v);
        ReferenceRows().dubois(grey, grey, 1, out);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(out[c], v - drop(table.duboisDrops[c], v)) << "channel " << c;
            drops += drop(table.duboisDrops[c], v);
        }
    }
    // Grey results below v exist, so the fast variants' table is in use.
    EXPECT_GT(drops, 0);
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
