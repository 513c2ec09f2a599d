// The browser-area capture: which rectangle is grabbed, and where the frame goes.
#pragma once

#include "state/viewer_state.h"
#include "imaging/compose_driver.h"

// The capture area while one is set, the frame is meant for display and the
// detection is off (cut to a picked window's client area); otherwise the whole
// area of the source (the browser area, or the picked window's client area).
// Empty for a minimised picked window: there is nothing of it to read.
Rect CaptureRect(const ViewerState& s, int forDisplay);

// The imaging parameters as the viewer state holds them.
ZoomSettings ZoomSettingsOf(const ViewerState& s);
ComposeSettings ComposeSettingsOf(const ViewerState& s);

// The road of a grabbed frame (ownership passes in, the result passes out): the
// detection while it is on, the compose driver when the frame is for display,
// otherwise the frame itself.
DibOwner DispatchFrame(DibOwner frame, int forDisplay);

// Grabs the screen at the browser host window into a new frame and sends it on
// its road; frees `previous` first. The Win32 side.
DibOwner CaptureBrowserArea(DibOwner previous, int forDisplay);
