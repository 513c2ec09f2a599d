#include "imaging/zoom.h"

#include <utility>
#include <vector>

namespace {

// GetDibWidth and GetDibHeight read 16 bits, so no side may be larger.
constexpr int64_t kMaxSide = 65535;
// An enlargement larger than this would take most of a second per frame and
// hundreds of megabytes; only a hand-edited favorite asks for one. The view
// shows no more than the browser's size, and every zoom the keys reach stays
// far below (fit to window bounds the height by the view's).
constexpr int64_t kMaxEnlargedPixels = int64_t{16} << 20;
// Enlargement positions: 14 fraction bits; the weight is the top 8 of them.
constexpr int kPositionBits = 14;
constexpr uint32_t kPositionOne = 1u << kPositionBits;
constexpr uint32_t kFractionMask = kPositionOne - 1;
constexpr int kWeightShift = kPositionBits - 8;
// Reduction weights: 13 fraction bits, one whole result pixel.
constexpr int kWeightBits = 13;
constexpr int64_t kWeightOne = int64_t{1} << kWeightBits;

// Enlargement sizes, in 64 bits: a restored zoom can be as large as INT32_MAX.
ZoomPlan PlanEnlargement(int64_t width, int64_t height, const ZoomSettings& settings) {
    const int64_t wz = settings.zoomPercent * width / 100;
    const int64_t hz = settings.zoomPercent * height / 100;
    const bool doubled = settings.doubleWidth != 0 || settings.doubleHeight != 0;
    ZoomPlan plan;
    plan.width = doubled ? 2 * wz : wz;
    plan.height = hz;
    if (plan.width > kMaxSide || plan.height > kMaxSide ||
        plan.width * plan.height > kMaxEnlargedPixels) {
        plan.step = ZoomStep::kTooLarge;
        return plan;
    }
    if (plan.width == 0) {
        // No block is made for a width of 0; the frame is composed as captured.
        return ZoomPlan{ZoomStep::kKeepFrame, width, height, 0, 0, false};
    }
    // Doubling the height stretches to twice the height, then cuts the virtual
    // rows in two and sets the upper half beside the lower one.
    plan.step = ZoomStep::kEnlarge;
    plan.stacked = settings.doubleHeight != 0;
    plan.virtualWidth = plan.stacked ? wz : plan.width;
    plan.virtualHeight = plan.stacked ? 2 * hz : hz;
    return plan;
}

// The counting passes of the reduction assume a result no larger than the
// frame, so a zoom above 100 % is taken as 100 % there.
ZoomPlan PlanReduction(int64_t width, int64_t height, const ZoomSettings& settings) {
    const int64_t zoom = settings.zoomPercent < 100 ? settings.zoomPercent : 100;
    ZoomPlan plan;
    plan.width = zoom * width / 100;
    plan.height = zoom * height / 100;
    plan.step = plan.width == 0 ? ZoomStep::kNoColumn : ZoomStep::kReduce;
    return plan;
}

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

// Walks the virtual rows of an enlargement plan with 14-bit fixed-point steps
// carried as running sums, and places each row in the result.
void EnlargeRows(DibImage frame, const ZoomPlan& plan, DibImage result) {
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

// The area average as two interleaved counting passes (columns within each
// frame row, rows across the frame) with truncated 13-bit weights; every frame
// pixel is read once. The result is smaller than the frame, and has rows.
void ReduceRows(DibImage frame, DibImage result) {
    const uint32_t width = GetDibWidth(frame);
    const uint32_t height = GetDibHeight(frame);
    const uint32_t wz = GetDibWidth(result);
    const uint32_t hz = GetDibHeight(result);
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

}  // namespace

ZoomSettings ZoomSettingsInRange(const ZoomSettings& zoom) {
    ZoomSettings settings;
    settings.zoomPercent = zoom.zoomPercent < 1 ? 1 : zoom.zoomPercent;
    settings.doubleWidth = zoom.doubleWidth != 0 ? 1 : 0;
    settings.doubleHeight = zoom.doubleHeight != 0 ? 1 : 0;
    return settings;
}

ZoomPlan PlanZoom(int64_t width, int64_t height, const ZoomSettings& zoom) {
    const ZoomSettings settings = ZoomSettingsInRange(zoom);
    if (settings.zoomPercent == 100 && settings.doubleWidth == 0 && settings.doubleHeight == 0)
        return ZoomPlan{ZoomStep::kNone, width, height, 0, 0, false};
    // Doubling is always the enlargement's job, whatever the zoom.
    if (settings.zoomPercent > 100 || settings.doubleWidth != 0 || settings.doubleHeight != 0)
        return PlanEnlargement(width, height, settings);
    return PlanReduction(width, height, settings);
}

const ProductTableType& ProductTable() {
    static const ProductTableType table = [] {
        ProductTableType t{};
        for (int a = 0; a < 256; ++a) {
            for (int b = 0; b < 256; ++b) t[a][b] = static_cast<uint8_t>(a * b / 255);
        }
        return t;
    }();
    return table;
}

DibOwner ZoomImage(DibOwner frame, const ZoomSettings& zoom) {
    if (frame == nullptr) return nullptr;
    switch (PlanZoom(GetDibWidth(frame.get()), GetDibHeight(frame.get()), zoom).step) {
        case ZoomStep::kNone:
            return frame;
        case ZoomStep::kReduce:
        case ZoomStep::kNoColumn:
            return ReduceImage(std::move(frame), zoom);
        default:
            return EnlargeImage(std::move(frame), zoom);
    }
}

DibOwner EnlargeImage(DibOwner frame, const ZoomSettings& zoom) {
    if (frame == nullptr) return nullptr;
    const ZoomPlan plan = PlanEnlargement(GetDibWidth(frame.get()), GetDibHeight(frame.get()),
                                          ZoomSettingsInRange(zoom));
    if (plan.step == ZoomStep::kTooLarge) return nullptr;
    if (plan.step == ZoomStep::kKeepFrame) return frame;
    DibOwner result(
        CreateDibImage(static_cast<int32_t>(plan.width), static_cast<int32_t>(plan.height)));
    if (result == nullptr) return frame;  // composed at its captured size instead
    // A result without rows computes no vertical step (the height may be 0).
    if (plan.virtualHeight > 0) EnlargeRows(frame.get(), plan, result.get());
    return result;
}

DibOwner ReduceImage(DibOwner frame, const ZoomSettings& zoom) {
    if (frame == nullptr) return nullptr;
    const ZoomPlan zoomed = PlanReduction(GetDibWidth(frame.get()), GetDibHeight(frame.get()),
                                          ZoomSettingsInRange(zoom));
    DibOwner result(
        CreateDibImage(static_cast<int32_t>(zoomed.width), static_cast<int32_t>(zoomed.height)));
    // No result, or one without rows: there is nothing to average (and a frame
    // of height 0 would divide by zero).
    if (result != nullptr && zoomed.height > 0) ReduceRows(frame.get(), result.get());
    return result;
}
