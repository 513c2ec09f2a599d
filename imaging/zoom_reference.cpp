// The zoom's pixel work as whole-image loops that follow the fixed-point
// arithmetic step by step. It is slow on purpose: the tests hold the row
// functions that the resamplers use to it, byte for byte.
#include <vector>

#include "imaging/rows.h"
#include "imaging/zoom.h"

namespace {

// One virtual row of the enlargement: lowerRow blended with upperRow at row
// weight fy, sampled at running positions of xStep. Without a row above
// (blendRows false), and in the frame's last column, pixels are copied.
void EnlargeRow(const uint8_t* lowerRow, const uint8_t* upperRow, bool blendRows, uint32_t width,
                uint32_t fy, uint32_t xStep, int64_t virtualWidth, uint8_t* out) {
    const ProductTableType& T = ProductTable();
    const auto& lowWeight = T[255 - fy];  // T[a][b] == T[b][a]
    const auto& highWeight = T[fy];
    uint32_t tx = 0;
    for (int64_t vx = 0; vx < virtualWidth; ++vx, tx += xStep, out += 3) {
        const uint32_t ix = tx >> kPositionBits;
        const uint32_t fx = (tx & kFractionMask) >> kWeightShift;
        const uint8_t* p = lowerRow + 3 * ix;
        if (!blendRows || ix + 1 >= width) {
            out[0] = p[0];
            out[1] = p[1];
            out[2] = p[2];
            continue;
        }
        const uint8_t* q = upperRow + 3 * ix;
        const auto& left = T[255 - fx];
        const auto& right = T[fx];
        for (int c = 0; c < 3; ++c) {
            const int lower = left[p[c]] + right[p[3 + c]];
            const int upper = left[q[c]] + right[q[3 + c]];
            out[c] = static_cast<uint8_t>(lowWeight[lower] + highWeight[upper]);
        }
    }
}

}  // namespace

// Walks the virtual rows of an enlargement plan with 14-bit fixed-point steps
// carried as running sums, and places each row in the result.
void EnlargePixelsReference(DibImage frame, const ZoomPlan& plan, DibImage result) {
    const uint32_t width = GetDibWidth(frame);
    const uint32_t height = GetDibHeight(frame);
    const uint32_t xStep = static_cast<uint32_t>(width * int64_t{kPositionOne} / plan.virtualWidth);
    const uint32_t yStep =
        static_cast<uint32_t>(height * int64_t{kPositionOne} / plan.virtualHeight);
    const size_t frameStride = static_cast<size_t>(DibStride(width));
    const size_t resultStride = static_cast<size_t>(DibStride(plan.width));
    const uint8_t* frameBits = GetDibBits(frame);
    uint8_t* resultBits = GetDibBits(result);
    uint32_t ty = 0;
    for (int64_t vy = 0; vy < plan.virtualHeight; ++vy, ty += yStep) {
        const uint32_t iy = ty >> kPositionBits;
        const uint32_t fy = (ty & kFractionMask) >> kWeightShift;
        // With double height the upper half of the virtual rows goes to the right.
        const bool upperHalf = plan.stacked && vy >= plan.height;
        uint8_t* out = resultBits +
                       static_cast<size_t>(upperHalf ? vy - plan.height : vy) * resultStride +
                       (upperHalf ? 3 * static_cast<size_t>(plan.virtualWidth) : 0);
        const uint8_t* lowerRow = frameBits + iy * frameStride;
        // The frame's last row has no row above it to blend with.
        const bool blendRows = iy + 1 < height;
        const uint8_t* upperRow = blendRows ? lowerRow + frameStride : lowerRow;
        EnlargeRow(lowerRow, upperRow, blendRows, width, fy, xStep, plan.virtualWidth, out);
    }
}

void ReducePixelsReference(DibImage frame, DibImage result) {
    const int64_t kWeightOne = int64_t{1} << kWeightBits;
    const uint32_t wz = GetDibWidth(result);
    const uint32_t hz = GetDibHeight(result);
    if (hz == 0) return;  // nothing to average (and no division by a height of 0)
    const uint32_t width = GetDibWidth(frame);
    const uint32_t height = GetDibHeight(frame);
    std::vector<uint32_t> xWeight(wz + 1);
    std::vector<uint32_t> yWeight(hz + 1);
    for (uint32_t k = 0; k <= wz; ++k) xWeight[k] = static_cast<uint32_t>(k * kWeightOne / width);
    for (uint32_t k = 0; k <= hz; ++k) yWeight[k] = static_cast<uint32_t>(k * kWeightOne / height);
    const uint32_t xFull = static_cast<uint32_t>(wz * kWeightOne / width);
    const uint32_t yFull = static_cast<uint32_t>(hz * kWeightOne / height);
    std::vector<uint32_t> columns(3 * size_t{wz}, 0);

    const size_t frameStride = static_cast<size_t>(DibStride(width));
    const size_t resultStride = static_cast<size_t>(DibStride(wz));
    const uint8_t* frameBits = GetDibBits(frame);
    uint8_t* resultBits = GetDibBits(result);
    uint32_t hv = height;  // room left in result row oy, in units of 1 / (H * Hz)
    uint8_t* outRow = resultBits;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* p = frameBits + y * frameStride;
        uint32_t h = width;  // room left in result column ox
        uint32_t a[3] = {0, 0, 0};
        uint32_t* column = columns.data();
        uint8_t* out = outRow;
        for (uint32_t x = 0; x < width; ++x, p += 3) {
            if (h > wz) {
                for (int c = 0; c < 3; ++c) a[c] += p[c] * xFull;
                h -= wz;
                continue;
            }
            // The pixel completes a result column: split it between this one and the next.
            const uint32_t inside = xWeight[h];
            const uint32_t rest = xWeight[wz - h];
            for (int c = 0; c < 3; ++c) {
                const uint32_t q = (a[c] + p[c] * inside) >> kWeightBits;
                if (hv > hz) {
                    column[c] += q * yFull;
                } else {
                    column[c] += q * yWeight[hv];
                    out[c] = static_cast<uint8_t>(column[c] >> kWeightBits);
                    column[c] = q * yWeight[hz - hv];
                }
                a[c] = p[c] * rest;
            }
            h += width - wz;
            column += 3;
            out += 3;
        }
        if (hv > hz) {
            hv -= hz;
        } else {
            hv += height - hz;
            outRow += resultStride;
        }
    }
}
