#include "favorites/favorite_params.h"

#include <cstddef>
#include <cstdio>

#include "base/text.h"
#include "favorites/favorites_file.h"

namespace {

int32_t Clamp(int64_t value, int64_t low, int64_t high) {
    return static_cast<int32_t>(value < low ? low : (value > high ? high : value));
}

int32_t ClampCoordinate(int32_t value) {
    return Clamp(value, -kFavoriteCoordinateLimit, kFavoriteCoordinateLimit);
}

int32_t Flag(int32_t value) {
    return value != 0 ? 1 : 0;
}

bool IsStereoMode(int32_t value) {
    return (value >= kModeSideBySide && value <= kModeDlpCheckerboard) ||
           value == kModeColumnInterlace;
}

bool CaptureAreaUsable(const Rect& r) {
    const int64_t width = static_cast<int64_t>(r.right) - r.left;
    const int64_t height = static_cast<int64_t>(r.bottom) - r.top;
    return width > 0 && height > 0 && width <= kFavoriteCoordinateLimit &&
           height <= kFavoriteCoordinateLimit;
}

void StoreField(ViewerState& s, int field, int32_t value) {
    switch (field) {
        case 1:
            s.offsetX = ClampCoordinate(value);
            break;
        case 2:
            s.offsetY = ClampCoordinate(value);
            break;
        case 3:
            if (IsStereoMode(value)) s.stereoMode = value;
            break;
        case 4:
            s.zoomPercent = Clamp(value, 1, kFavoriteMaxZoom);
            break;
        case 5:
            s.doubleWidth = Flag(value);
            break;
        case 6:
            s.swapEyes = Flag(value);
            break;
        case 7:
            s.captureFps = Clamp(value, 1, kFavoriteMaxFps);
            break;
        case 12:
            s.selection = value == kSelectionSet ? kSelectionSet : kSelectionNone;
            break;
        case 13:
            s.captureArea.left = ClampCoordinate(value);
            break;
        case 14:
            s.captureArea.right = ClampCoordinate(value);
            break;
        case 15:
            s.captureArea.top = ClampCoordinate(value);
            break;
        case 16:
            s.captureArea.bottom = ClampCoordinate(value);
            break;
        case 17:
            s.doubleHeight = Flag(value);
            break;
        default:
            break;  // 8 to 11: the window rectangle, applied by the caller
    }
}

// left, right, top, bottom as stored; false when the size is not positive.
bool WindowRectangle(const int32_t (&v)[kFavoriteParameterFields], Rect* out) {
    const int64_t width = static_cast<int64_t>(v[9]) - v[8];
    const int64_t height = static_cast<int64_t>(v[11]) - v[10];
    if (width <= 0 || height <= 0) return false;
    Rect r;
    r.left = ClampCoordinate(v[8]);
    r.top = ClampCoordinate(v[10]);
    r.right = r.left + Clamp(width, 1, kFavoriteCoordinateLimit);
    r.bottom = r.top + Clamp(height, 1, kFavoriteCoordinateLimit);
    *out = r;
    return true;
}

}  // namespace

void FormatFavoriteParameters(ViewerState& s, const Rect& mainWindowRect) {
    std::snprintf(s.favoriteParams, sizeof s.favoriteParams,
                  "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", 1, int{s.offsetX},
                  int{s.offsetY}, int{s.stereoMode}, int{s.zoomPercent}, int{s.doubleWidth},
                  int{s.swapEyes}, int{s.captureFps}, int{mainWindowRect.left},
                  int{mainWindowRect.right}, int{mainWindowRect.top}, int{mainWindowRect.bottom},
                  int{s.selection}, int{s.captureArea.left}, int{s.captureArea.right},
                  int{s.captureArea.top}, int{s.captureArea.bottom}, int{s.doubleHeight});
}

bool ApplyFavoriteParameters(ViewerState& s, const char* text, Rect* windowRectOut) {
    // The mark is read from the very start, so a text that begins with a
    // comma restores nothing although the splitting would skip that comma.
    if (text == nullptr || ParseDecimal(text) != 1) return false;

    int32_t values[kFavoriteParameterFields] = {};
    int count = 0;
    const char* cursor = text;
    size_t length = 0;
    while (count < kFavoriteParameterFields) {
        const char* field = NextFavoriteField(cursor, ',', &length);
        if (field == nullptr) break;
        // ParseDecimal stops at the comma that ends the field.
        values[count++] = ParseDecimal(field);
    }
    for (int field = 1; field < count; ++field) StoreField(s, field, values[field]);

    if (count > 12 && s.selection == kSelectionSet && !CaptureAreaUsable(s.captureArea)) {
        s.selection = kSelectionNone;
    }
    if (count < kFavoriteParameterFields) return false;
    Rect window;
    if (!WindowRectangle(values, &window)) return false;
    s.keepOffsets = 1;
    if (windowRectOut != nullptr) *windowRectOut = window;
    return true;
}
