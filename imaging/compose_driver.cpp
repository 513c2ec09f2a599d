#include "imaging/compose_driver.h"

#include <utility>

#include "imaging/compose.h"

namespace {

// Keeps the sign of an offset and cuts its magnitude to the limit. The limit is
// never taken below 0: a negative one would turn the offset's sign around.
int32_t LimitOffset(int32_t size, int32_t delta) {
    int64_t limit = int64_t{size} - CROP_MARGIN;
    if (limit < 0) limit = 0;
    const int64_t magnitude = delta < 0 ? -int64_t{delta} : delta;
    if (magnitude <= limit) return delta;
    return static_cast<int32_t>(delta < 0 ? -limit : limit);
}

int32_t ScaleOffset(int32_t factor, int32_t zoomPercent, int32_t offset) {
    // Up to 2 x INT32_MAX x INT32_MAX: fits in 64 bits; C++ division truncates toward zero.
    const int64_t scaled = (int64_t{factor} + 1) * zoomPercent * offset / 100;
    if (scaled > INT32_MAX) return INT32_MAX;
    if (scaled < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

}  // namespace

CropOffsets ComputeCropOffsets(int32_t width, int32_t height, int32_t dx, int32_t dy) {
    dx = LimitOffset(width, dx);
    dy = LimitOffset(height, dy);
    CropOffsets crop;
    crop.posX = dx >= 0 ? dx : 0;
    crop.negX = dx < 0 ? -dx : 0;
    crop.posY = dy >= 0 ? dy : 0;
    crop.negY = dy < 0 ? -dy : 0;
    return crop;
}

int32_t ScaleOffsetX(int32_t offsetX, const ZoomSettings& zoom) {
    const ZoomSettings settings = ZoomSettingsInRange(zoom);
    return ScaleOffset(settings.doubleWidth, settings.zoomPercent, offsetX);
}

int32_t ScaleOffsetY(int32_t offsetY, const ZoomSettings& zoom) {
    const ZoomSettings settings = ZoomSettingsInRange(zoom);
    return ScaleOffset(settings.doubleHeight, settings.zoomPercent, offsetY);
}

DibOwner ComposeStereoFrame(DibOwner frame, const ZoomSettings& zoom,
                            const ComposeSettings& compose) {
    if (frame == nullptr) return nullptr;
    // Zooming comes first; crop and composition work on the zoomed frame.
    const DibOwner zoomed = ZoomImage(std::move(frame), zoom);
    const CropOffsets crop = ComputeCropOffsets(
        GetDibWidth(zoomed.get()), GetDibHeight(zoomed.get()), ScaleOffsetX(compose.offsetX, zoom),
        ScaleOffsetY(compose.offsetY, zoom));
    return ComposeStereoPair(zoomed.get(), crop.posX, crop.posY, crop.negX, crop.negY, compose.mode,
                             compose.swapEyes);
}
