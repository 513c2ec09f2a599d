#include "capture/capture.h"

#include <utility>

#include "capture/capture_source.h"
#include "detect/detect.h"
#include "imaging/compose_driver.h"

Rect CaptureRect(const ViewerState& s, int forDisplay) {
    // A minimised picked window has nothing on the screen to read: no frame.
    if (s.sourceWindow != nullptr && s.sourceMinimised == 1) return Rect{};
    if (forDisplay != 0 && s.selection != kSelectionNone && s.autoDetect != 1) {
        return s.sourceWindow != nullptr ? InsideSource(s, s.captureArea) : s.captureArea;
    }
    return WholeSourceArea(s);
}

ZoomSettings ZoomSettingsOf(const ViewerState& s) {
    return ZoomSettings{s.zoomPercent, s.doubleWidth, s.doubleHeight};
}

ComposeSettings ComposeSettingsOf(const ViewerState& s) {
    return ComposeSettings{s.stereoMode, s.offsetX, s.offsetY, s.swapEyes};
}

DibOwner DispatchFrame(DibOwner frame, int forDisplay) {
    if (g_state.autoDetect == 1) {
        RunDetectionStep(g_state.detection, frame.get());  // keeps a copy; the frame is shown
        return frame;
    }
    // The one place where a frame is composed: the settings are read from the
    // viewer state here and nowhere in the imaging.
    if (forDisplay == 1) {
        return ComposeStereoFrame(std::move(frame), ZoomSettingsOf(g_state),
                                  ComposeSettingsOf(g_state));
    }
    return frame;
}
