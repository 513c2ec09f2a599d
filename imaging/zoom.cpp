#include "imaging/zoom.h"

#include <vector>

#include "app/viewer_state.h"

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

struct ZoomedSize {
    int64_t width;
    int64_t height;
};

// In 64 bits: a restored zoom can be as large as INT32_MAX.
ZoomedSize ZoomedSizeOf(int64_t zoomPercent, DibImage frame) {
    return {zoomPercent * GetDibWidth(frame) / 100, zoomPercent * GetDibHeight(frame) / 100};
}

}  // namespace

ZoomSettings CurrentZoomSettings() {
    ZoomSettings settings;
    settings.zoomPercent = g_state.zoomPercent < 1 ? 1 : g_state.zoomPercent;
    settings.doubleWidth = g_state.doubleWidth != 0 ? 1 : 0;
    settings.doubleHeight = g_state.doubleHeight != 0 ? 1 : 0;
    return settings;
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

DibImage ZoomImage(DibImage frame) {
    if (frame == nullptr) return nullptr;
    const ZoomSettings settings = CurrentZoomSettings();
    if (settings.zoomPercent == 100 && settings.doubleWidth == 0 && settings.doubleHeight == 0)
        return frame;
    // Doubling is always the enlargement's job, whatever the zoom.
    if (settings.zoomPercent > 100 || settings.doubleWidth != 0 || settings.doubleHeight != 0) {
        return EnlargeImage(frame);
    }
    return ReduceImage(frame);
}

DibImage EnlargeImage(DibImage frame) {
    if (frame == nullptr) return nullptr;
    const ZoomSettings settings = CurrentZoomSettings();
    const bool doubled = settings.doubleWidth != 0 || settings.doubleHeight != 0;
    const ZoomedSize zoomed = ZoomedSizeOf(settings.zoomPercent, frame);
    const int64_t resultWidth = doubled ? 2 * zoomed.width : zoomed.width;
    if (resultWidth > kMaxSide || zoomed.height > kMaxSide ||
        resultWidth * zoomed.height > kMaxEnlargedPixels) {
        FreeDibImage(frame);
        return nullptr;
    }
    DibImage result =
        CreateDibImage(static_cast<int32_t>(resultWidth), static_cast<int32_t>(zoomed.height));
    if (result == nullptr) return frame;  // composed at its captured size instead

    // Doubling the height stretches to twice the height, then cuts the virtual
    // rows in two and sets the upper half beside the lower one.
    const bool stacked = settings.doubleHeight != 0;
    const int64_t virtualWidth = stacked ? zoomed.width : resultWidth;
    const int64_t virtualHeight = stacked ? 2 * zoomed.height : zoomed.height;
    if (virtualHeight > 0) {
        const uint32_t width = GetDibWidth(frame);
        const uint32_t height = GetDibHeight(frame);
        const uint32_t xStep = static_cast<uint32_t>(width * int64_t{kPositionOne} / virtualWidth);
        const uint32_t yStep =
            static_cast<uint32_t>(height * int64_t{kPositionOne} / virtualHeight);
        const size_t frameStride = static_cast<size_t>(DibStride(width));
        const size_t resultStride = static_cast<size_t>(DibStride(resultWidth));
        const uint8_t* frameBits = GetDibBits(frame);
        uint8_t* resultBits = GetDibBits(result);
        const ProductTableType& T = ProductTable();

        uint32_t ty = 0;
        for (int64_t vy = 0; vy < virtualHeight; ++vy, ty += yStep) {
            const uint32_t iy = ty >> kPositionBits;
            const uint32_t fy = (ty & kFractionMask) >> kWeightShift;
            const bool upperHalf = stacked && vy >= zoomed.height;
            uint8_t* out = resultBits +
                           static_cast<size_t>(upperHalf ? vy - zoomed.height : vy) * resultStride +
                           (upperHalf ? 3 * static_cast<size_t>(zoomed.width) : 0);
            const uint8_t* lowerRow = frameBits + iy * frameStride;
            // The frame's last row has no row above it to blend with.
            const bool blendRows = iy + 1 < height;
            const uint8_t* upperRow = blendRows ? lowerRow + frameStride : lowerRow;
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
    }
    FreeDibImage(frame);
    return result;
}

DibImage ReduceImage(DibImage frame) {
    if (frame == nullptr) return nullptr;
    // The counting passes below assume the result is no larger than the frame.
    const int32_t zoom = CurrentZoomSettings().zoomPercent;
    const ZoomedSize zoomed = ZoomedSizeOf(zoom < 100 ? zoom : 100, frame);
    DibImage result =
        CreateDibImage(static_cast<int32_t>(zoomed.width), static_cast<int32_t>(zoomed.height));
    if (result == nullptr || zoomed.height == 0) {
        // No result, or one without rows: there is nothing to average (and a
        // frame of height 0 would divide by zero below).
        FreeDibImage(frame);
        return result;
    }

    const uint32_t width = GetDibWidth(frame);
    const uint32_t height = GetDibHeight(frame);
    const uint32_t wz = static_cast<uint32_t>(zoomed.width);
    const uint32_t hz = static_cast<uint32_t>(zoomed.height);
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
    FreeDibImage(frame);
    return result;
}
