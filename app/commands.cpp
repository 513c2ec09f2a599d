#include "app/commands.h"

#include <cstdint>

#include "capture/capture_source.h"

void StopDetection(ViewerState& s) {
    if (s.autoDetect == 1) {
        s.autoDetect = 0;
        s.selection = kSelectionNone;
        s.eraseNext = 1;
    }
}

void StopDetectionErase(ViewerState& s) {
    s.eraseNext = 1;
    StopDetectionKeepErase(s);
}

void StopDetectionKeepErase(ViewerState& s) {
    if (s.autoDetect == 1) {
        s.autoDetect = 0;
        s.selection = kSelectionNone;
    }
}

int SelectStereoMode(ViewerState& s, int commandId) {
    StopDetectionErase(s);
    s.stereoMode = commandId - IDM_MODE_BASE;
    return s.stereoMode;
}

void StepOffset(ViewerState& s, int commandId) {
    StopDetectionErase(s);
    // Offsets stay far from the 32-bit limits however long a key is held.
    constexpr int32_t kLimit = 65535;
    switch (commandId) {
        case IDM_OFFSET_UP:
            if (s.offsetY > -kLimit) --s.offsetY;
            break;
        case IDM_OFFSET_DOWN:
            if (s.offsetY < kLimit) ++s.offsetY;
            break;
        case IDM_OFFSET_LEFT:
            if (s.offsetX < kLimit) ++s.offsetX;
            break;
        case IDM_OFFSET_RIGHT:
            if (s.offsetX > -kLimit) --s.offsetX;
            break;
        default:
            break;
    }
}

int FitZoom(const ViewerState& s) {
    // Full screen, the capture area (or else the source's whole area: the
    // browser area or a picked window's) fills the monitor's height; in the
    // window, a capture area fills the view's.
    const bool full = s.fullScreen == 1;
    if (s.selection != kSelectionSet && !full) return 0;
    const Rect area = s.selection == kSelectionSet ? s.captureArea : WholeSourceArea(s);
    const int64_t areaHeight = int64_t{area.bottom} - area.top;
    if (areaHeight <= 0) return 0;  // a restored area without height has no fit
    const Rect& target = full ? s.fullScreenMonitor : s.browserArea;
    const int64_t fit = (int64_t{target.bottom} - target.top) * 100 / areaHeight;
    if (fit < 1) return 1;
    return fit > 100000 ? 100000 : static_cast<int>(fit);
}

int NextZoom(int commandId, int zoom, int fit) {
    const int64_t z = zoom;
    switch (commandId) {
        case IDM_REAL_SIZE:
            return 100;
        case IDM_FIT:
            return fit > 0 ? fit : 100;
        case IDM_ZOOM_UP: {
            int64_t n = z * 110 / 100;
            if (n < 10) n += 1;  // small zooms must still grow
            const int64_t cap = fit > 0 ? fit : 100;
            return static_cast<int>(n > cap ? cap : n);
        }
        case IDM_ZOOM_DOWN: {
            const int64_t n = z * 100 / 110;
            return n < 1 ? 1 : static_cast<int>(n);
        }
        default:
            return zoom;
    }
}

void ZoomCommand(ViewerState& s, int commandId) {
    if (s.autoDetect == 1) {
        s.autoDetect = 0;
        s.selection = kSelectionNone;
    }
    s.zoomPercent = NextZoom(commandId, s.zoomPercent, FitZoom(s));
    s.eraseNext = 1;
}

void ToggleSwapEyes(ViewerState& s) {
    StopDetection(s);
    s.swapEyes = ToggleFlag(s.swapEyes);
}

void ToggleDoubleWidth(ViewerState& s) {
    StopDetectionKeepErase(s);
    s.doubleWidth = ToggleFlag(s.doubleWidth);
    if (s.doubleWidth == 1) s.doubleHeight = 0;
    s.eraseNext = 1;
}

void ToggleDoubleHeight(ViewerState& s) {
    StopDetectionKeepErase(s);
    s.doubleHeight = ToggleFlag(s.doubleHeight);
    if (s.doubleHeight == 1) s.doubleWidth = 0;
    s.eraseNext = 1;
}

void ToggleBrowserKeys(ViewerState& s) {
    s.browserKeys = ToggleFlag(s.browserKeys);
}

void AutoDetectCommand(ViewerState& s) {
    const AutoDetectSwitch change = SwitchAutoDetect(s.detection, s.autoDetect);
    s.autoDetect = change.autoDetect;
    if (s.autoDetect == 1) return;
    if (change.adoptArea) {
        s.captureArea = change.area;
        s.selection = kSelectionSet;
    } else {
        s.selection = kSelectionNone;
    }
    s.eraseNext = 1;
}

void ResetView(ViewerState& s) {
    if (s.autoDetect == 1) s.autoDetect = 0;
    s.selection = kSelectionNone;
    s.offsetX = 0;
    s.offsetY = 0;
    s.zoomPercent = 100;
    s.eraseNext = 1;
}
