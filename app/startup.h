// Decisions of start-up and layout, kept apart from the windows they steer.
#pragma once

#include <cstddef>

#include "app/viewer_state.h"

// "StereoType" as read from the settings; the empty text means the default 3.
int StereoModeFromSetting(const char* text);
// "Capfrq" as read from the settings; empty means 20; the result is clamped to 1..60.
int CaptureFpsFromSetting(const char* text);

// The favorites file beside the program: exePath up to its last backslash, then
// "fvtarven.txt". Bytes of 0x80 and above lead a double-byte character whose
// trail byte is never taken for a separator. When the result does not fit `size`
// bytes, `out` becomes the empty text (no favorites) and 0 is returned.
int BuildFavoritesPath(const char* exePath, char* out, size_t size);

struct Layout {
    Rect view;     // x, y, width, height of the view window (left, top, right = width, bottom = height)
    Rect browser;  // x, y, width, height of the browser host window
};

// The main window's resize: the view gets the upper half of the client area,
// the browser host the lower half of the same size; browserArea, the offsets,
// the selection and the zoom follow as the resize rules say.
Layout ApplyResize(ViewerState& s, int clientWidth, int clientHeight);
