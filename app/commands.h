// What each command does to the viewer state. The Win32 side (commands_win.cpp)
// holds the command table, whose handlers call these and add the browser,
// dialog and clipboard calls.
#pragma once

#include "state/viewer_state.h"
#include "resources/resource.h"

// Ways out of the auto-detection mode that the commands share.
void StopDetection(ViewerState& s);           // and erase, only when it was on
void StopDetectionErase(ViewerState& s);      // always erase
void StopDetectionKeepErase(ViewerState& s);  // the command erases later itself

// 1000-1009: returns the new mode (the caller stores it as "StereoType").
int SelectStereoMode(ViewerState& s, int commandId);
// 2000-2003.
void StepOffset(ViewerState& s, int commandId);
// 3009-3012: zoom up, zoom down, fit to window, real size.
void ZoomCommand(ViewerState& s, int commandId);
// The next zoom from z: the pure arithmetic behind ZoomCommand. `fit` is the
// zoom at which the capture area fills the view's height, or 0 when there is
// no capture area with a positive height.
int NextZoom(int commandId, int zoom, int fit);
int FitZoom(const ViewerState& s);

void ToggleSwapEyes(ViewerState& s);      // 3005
void ToggleDoubleWidth(ViewerState& s);   // 3015
void ToggleDoubleHeight(ViewerState& s);  // 3020
void ToggleBrowserKeys(ViewerState& s);   // 3019
// 3018: the detection switched on or off; switching off adopts a non-empty
// detected area as the capture area.
void AutoDetectCommand(ViewerState& s);
void ResetView(ViewerState& s);  // 3024
