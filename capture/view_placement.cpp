#include "capture/view_placement.h"

#include <cstdint>

namespace {
bool IsOdd(int64_t v) {
    return (v % 2) != 0;
}

// One pixel on, or back where the picture would leave the 32-bit range (only
// absurd sizes get there; either way changes the parity).
int32_t Step(int32_t v) {
    return v < INT32_MAX ? v + 1 : v - 1;
}

int32_t Centre(int32_t area, int32_t size) {
    // 64-bit: absurd sizes must not overflow; the quotient truncates toward zero.
    return static_cast<int32_t>((int64_t{area} - size) / 2);
}

int64_t OverlapArea(const Rect& a, const Rect& b) {
    const int64_t left = a.left > b.left ? a.left : b.left;
    const int64_t right = a.right < b.right ? a.right : b.right;
    const int64_t top = a.top > b.top ? a.top : b.top;
    const int64_t bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
    if (right <= left || bottom <= top) return 0;
    return (right - left) * (bottom - top);
}
}  // namespace

Point PlacePicture(const PictureLayout& layout) {
    // The source's whole frame, shown for choosing a capture area or for the
    // detection, stays one to one with the frame's coordinates, which the
    // selection, the seed click and the outline use, also when the frame (a
    // picked window's) is not the view's size.
    if (!layout.composed) return Point{};
    Point at = {Centre(layout.areaWidth, layout.width), Centre(layout.areaHeight, layout.height)};
    // Monitor coordinates of the picture's first column and of its bottom row,
    // where the first image's first line lies (rows are stored bottom-up).
    const int64_t firstColumn = int64_t{layout.origin.x} + at.x;
    const int64_t bottomRow = int64_t{layout.origin.y} + at.y + layout.height - 1;
    switch (layout.mode) {
        case kModeInterlaced:
            if (IsOdd(bottomRow)) at.y = Step(at.y);
            break;
        case kModeSharpLcd:
        case kModeColumnInterlace:
            if (IsOdd(firstColumn)) at.x = Step(at.x);
            break;
        case kModeDlpCheckerboard:
            // A checkerboard keeps its parity along either axis: one step sideways
            // suffices, and the vertical centring stays exact.
            if (IsOdd(firstColumn + bottomRow)) at.x = Step(at.x);
            break;
        default:
            break;
    }
    return at;
}

int ChooseFullScreenMonitor(const Rect* monitors, int count, const Rect& mainWindow,
                            const Rect& source) {
    int holdingMain = -1;
    int64_t mostOfMain = 0;
    for (int i = 0; i < count; ++i) {
        const int64_t shared = OverlapArea(monitors[i], mainWindow);
        if (shared > mostOfMain) {
            mostOfMain = shared;
            holdingMain = i;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (i != holdingMain && OverlapArea(monitors[i], source) == 0) return i;
    }
    return -1;
}

bool HasMonitor(const Rect* monitors, int count, const Rect& monitor) {
    for (int i = 0; i < count; ++i) {
        if (monitors[i] == monitor) return true;
    }
    return false;
}
