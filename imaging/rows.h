// Row functions of the zoom and the compositor: each works on raw row pointers
// and explicit widths, so the images' layout stays with the callers. Every
// function has a plain reference (rows_ref.cpp) that follows the fixed-point
// and double arithmetic step by step; the vectorised variants (rows_sse41.cpp,
// rows_avx2.cpp, whose AVX-512 variant differs only in the Dubois anaglyph)
// must give the same bytes, and one of them is chosen once, at start-up, by
// the processor's features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Enlargement positions: 14 fraction bits; the weight is the top 8 of them.
constexpr int kPositionBits = 14;
constexpr uint32_t kPositionOne = 1u << kPositionBits;
constexpr uint32_t kFractionMask = kPositionOne - 1;
constexpr int kWeightShift = kPositionBits - 8;
// Reduction weights: 13 fraction bits, one whole result pixel.
constexpr int kWeightBits = 13;

// Where the output pixels of an enlarged row sample their source row: output
// pixel k reads source pixel offset[k] / 3 and, while k < blendCount, blends it
// with its right neighbour at weight[k] out of 255. Positions only grow, so the
// pixels that fall into the source's last column (copied, not blended) are the
// tail from blendCount on.
struct EnlargeColumns {
    uint32_t count = 0;
    uint32_t blendCount = 0;
    std::vector<uint32_t> offset;
    std::vector<uint8_t> weight;
    // The blended part in blocks of 8 output bytes for byte shuffles: block b
    // covers output bytes 8b..8b+7 and reads the 16 source bytes from
    // blockBase[b]; lane i takes source byte shuffle[b][2i] and its right
    // neighbour 3 bytes on, at blockWeight[b][i]. A block whose bytes do not
    // fit one 16-byte load inside the row has blockBase kNoBlock.
    static constexpr uint32_t kNoBlock = UINT32_MAX;
    std::vector<uint32_t> blockBase;
    std::vector<uint8_t> shuffle;       // 16 bytes per block
    std::vector<uint16_t> blockWeight;  // 8 per block
};

// Columns of an output row of `count` pixels stepping xStep (14 fraction bits)
// over a source row of `sourceWidth` pixels, first sample at column 0.
EnlargeColumns PlanEnlargeColumns(uint32_t sourceWidth, uint32_t xStep, uint32_t count);

// The reduction's horizontal pass, the same for every row: a source row of
// `width` pixels gives `resultWidth` columns (resultWidth <= width).
struct ReduceColumns {
    uint32_t width = 0;
    uint32_t resultWidth = 0;
    uint32_t full = 0;  // weight of a pixel wholly inside a column
    // Exactly two pixels to a column (width == 2 * resultWidth): each at half
    // weight, so a column is the average of its two pixels, rounded down.
    bool halving = false;
    std::vector<uint32_t> part;  // part[k]: weight of k / resultWidth of a pixel
    // For the fast variants, per result column: the pixel it shares with the
    // column before (carry, at carryWeight, 0 for the first column), the whole
    // pixels from start on, and the pixel start + wholeCount that completes it
    // at lastWeight.
    std::vector<uint32_t> carry;
    std::vector<uint32_t> carryWeight;
    std::vector<uint32_t> start;
    std::vector<uint32_t> wholeCount;
    std::vector<uint32_t> lastWeight;
};
ReduceColumns PlanReduceColumns(uint32_t width, uint32_t resultWidth);

// The row functions of one variant. Pointers are to the first byte of a pixel
// row (3 bytes per pixel, blue, green, red); nothing outside the pixels named
// is read or written.
struct RowFunctions {
    const char* name;
    // Enlargement: output pixels [0, columns.blendCount) of a source row.
    void (*blendColumns)(const uint8_t* row, const EnlargeColumns& columns, uint8_t* out);
    // Between two blended rows: out = T[lower][255 - weight] + T[upper][weight].
    void (*blendRows)(const uint8_t* lower, const uint8_t* upper, uint32_t weight, size_t bytes,
                      uint8_t* out);
    // Reduction: one column value (0..255) per channel of each result column.
    void (*reduceColumns)(const uint8_t* row, const ReduceColumns& columns, uint8_t* out);
    // sums[i] += row[i] * weight.
    void (*accumulateRow)(const uint8_t* row, uint32_t weight, size_t bytes, uint32_t* sums);
    // out[i] = sums[i] >> kWeightBits.
    void (*finishRow)(const uint32_t* sums, size_t bytes, uint8_t* out);
    // Reduction when both the columns and the rows halve: result pixel k of
    // the rows lower and upper from their pixels 2k and 2k + 1, per channel
    // ((l0 + l1) / 2 + (u0 + u1) / 2) / 2, each division rounding down, which
    // is what reduceColumns and the rows' average make of them.
    void (*halveRows)(const uint8_t* lower, const uint8_t* upper, uint32_t resultWidth,
                      uint8_t* out);

    // Compose: f and s are the two images' window rows of n pixels.
    // Mode 1's left half: out pixel n - 1 - x = f pixel x.
    void (*mirror)(const uint8_t* f, int32_t n, uint8_t* out);
    // Modes 2 to 6, one result pixel per pixel pair.
    void (*gray)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out);
    void (*color)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out);
    void (*halfColor)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out);
    void (*dubois)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out);
    void (*yellowBlue)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out);
    // Mode 7: out[i] = (a[i] + b[i]) >> 1.
    void (*average)(const uint8_t* a, const uint8_t* b, size_t bytes, uint8_t* out);
    // Mode 8: pairs of columns; with an odd n the last pixel is left alone. The
    // first pair's green comes from s pixel -2 when leadInFrame, else it is 0.
    void (*sharpLcd)(const uint8_t* f, const uint8_t* s, int32_t n, bool leadInFrame, uint8_t* out);
    // Mode 9: one pair of result rows from the lower rows of the pair; upper
    // may be null (an odd number of rows).
    void (*checkerboard)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* lower,
                         uint8_t* upper);
    // Mode 80: columns interleaved, averaging each with the next of its image.
    void (*columnInterlace)(const uint8_t* f, const uint8_t* s, int32_t n, uint8_t* out);

    // The detection's change count along a row of `width` pixels: a pixel
    // counts when its new green is above greenFloor and some channel differs
    // from before by more than tolerance; columns[x] grows by one for each
    // counted pixel x. Returns the row's count.
    int32_t (*countChanges)(const uint8_t* now, const uint8_t* before, int32_t width,
                            uint8_t tolerance, uint8_t greenFloor, int32_t* columns);
};

// The anaglyph weights of grey pixels (blue == green == red), by the reference's
// double arithmetic. The weights of a grey pixel add up to a whole number, so
// its result lies on an integer or within a rounding of one, where only the
// doubles decide; the fast variants take these from here instead. Each result
// is v or v - 1 for grey v: bit v % 32 of word v / 32 is set where it is v - 1.
struct GreyAnaglyphTable {
    uint32_t grayDrops[8];  // AnaglyphGray of grey pixel v
    // DuboisPixel of two grey pixels v: its blue, green and red.
    uint32_t duboisDrops[3][8];
};
const GreyAnaglyphTable& GreyAnaglyphs();

// The variant in use: the fastest that this processor runs, chosen once.
const RowFunctions& ChosenRows();
// The plain references.
const RowFunctions& ReferenceRows();
// Every variant this processor runs: the reference, then the widest first.
std::vector<const RowFunctions*> SupportedRowVariants();

// Output pixel k = source pixel offset[k] / 3, unblended.
void SampleColumns(const uint8_t* row, const uint32_t* offset, size_t count, uint8_t* out);

// Output bytes [begin, end) of the blended part of an enlarged row, byte by
// byte: the reference, and what the fast variants do where a block does not fit.
void BlendColumnBytes(const uint8_t* row, const EnlargeColumns& columns, size_t begin, size_t end,
                      uint8_t* out);
