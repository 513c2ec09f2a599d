#include "capture/capture.h"

#include "capture/detect.h"
#include "imaging/compose_driver.h"

Rect CaptureRect(const ViewerState& s, int forDisplay) {
    if (forDisplay != 0 && s.selection != kSelectionNone && s.autoDetect != 1) return s.captureArea;
    return s.browserArea;
}

DibImage DispatchFrame(DibImage frame, int forDisplay) {
    if (g_state.autoDetect == 1) return RunDetectionStep(frame);
    if (forDisplay == 1) {
        return ComposeStereoFrame(frame, g_state.offsetX, g_state.offsetY, g_state.stereoMode);
    }
    return frame;
}
