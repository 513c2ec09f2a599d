// The parameter text a favorite keeps: 18 comma-separated decimal integers,
//   1, offsetX, offsetY, stereoMode, zoomPercent, doubleWidth, swapEyes,
//   captureFps, window left, right, top, bottom, selection,
//   captureArea left, right, top, bottom, doubleHeight
// (both rectangles as left, right, top, bottom). The first field marks the
// format; a text that does not start with 1 restores nothing.
#pragma once

#include <cstdint>

#include "state/viewer_state.h"

constexpr int kFavoriteParameterFields = 18;

// Bounds applied to values read back, since the file is edited by hand: the
// rest of the viewer multiplies these (zoom x size, (doubling + 1) x zoom x
// offset) in 32 bits and divides by the frequency.
constexpr int32_t kFavoriteCoordinateLimit = 65535;  // offsets, areas, window edges
constexpr int32_t kFavoriteMaxZoom = 1000;
constexpr int32_t kFavoriteMaxFps = 1000;

// Writes the parameter text of `s` and the main window's screen rectangle
// into s.favoriteParams.
void FormatFavoriteParameters(ViewerState& s, const Rect& mainWindowRect);

// Applies a parameter text to `s`. Fields are split at commas (a run of
// commas is one separator); each is read as a decimal integer, saturating, a
// field without digits reading as 0. Fields are applied in order while they
// last, each brought into range on the way in:
// - offsets and capture area edges to +-kFavoriteCoordinateLimit;
// - zoomPercent to 1..kFavoriteMaxZoom, captureFps to 1..kFavoriteMaxFps;
// - swapEyes, doubleWidth, doubleHeight: non-zero is 1 (both doublings may
//   come back on together, as they were stored);
// - stereoMode: a value other than 0..9 or 80 leaves the mode as it was;
// - selection: only 1 restores a capture area, anything else is 0 (2 and 3
//   belong to the view's selection loop); a selection of 1 whose capture area
//   is empty, reversed or larger than kFavoriteCoordinateLimit becomes 0.
// Returns true when all 18 fields were read and the window rectangle has a
// positive width and height: then keepOffsets is set, so the resize that
// follows the move keeps the restored values, and *windowRectOut (when given)
// holds the rectangle to move the main window to, its left and top edges
// bounded to +-kFavoriteCoordinateLimit and its width and height to
// kFavoriteCoordinateLimit.
// Otherwise the fields read so far stay applied and the window stays put.
bool ApplyFavoriteParameters(ViewerState& s, const char* text, Rect* windowRectOut);
