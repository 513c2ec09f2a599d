#include "imaging/zoom.h"

#include <utility>

#include "imaging/rows.h"
#include "imaging/zoom_rows.h"

namespace {

// GetDibWidth and GetDibHeight read 16 bits, so no side may be larger.
constexpr int64_t kMaxSide = 65535;
// An enlargement larger than this would take most of a second per frame and
// hundreds of megabytes; only a hand-edited favorite asks for one. The view
// shows no more than the browser's size, and every zoom the keys reach stays
// far below (fit to window bounds the height by the view's).
constexpr int64_t kMaxEnlargedPixels = int64_t{16} << 20;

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

PixelRows RowsOf(DibImage image) {
    return {GetDibBits(image), static_cast<size_t>(DibStride(GetDibWidth(image))),
            GetDibWidth(image), GetDibHeight(image)};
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
    if (plan.virtualHeight > 0) EnlargePixels(frame.get(), plan, result.get(), ChosenRows());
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
    if (result != nullptr && zoomed.height > 0)
        ReducePixels(frame.get(), result.get(), ChosenRows());
    return result;
}

void EnlargePixels(DibImage frame, const ZoomPlan& plan, DibImage result,
                   const RowFunctions& rows) {
    const EnlargeLayout layout =
        PlanEnlargedRows(RowsOf(frame), RowsOf(result), static_cast<uint32_t>(plan.virtualWidth),
                         static_cast<uint32_t>(plan.height), plan.stacked);
    RenderEnlargedRows(layout, 0, layout.virtualHeight, rows);
}

void ReducePixels(DibImage frame, DibImage result, const RowFunctions& rows) {
    const ReduceLayout layout = PlanReducedRows(RowsOf(frame), RowsOf(result));
    RenderReducedRows(layout, 0, layout.result.height, rows);
}
