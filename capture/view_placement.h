// Where the view puts its picture on the screen, and which monitor the
// full-screen view takes: pure decisions over rectangles in device pixels.
#pragma once

#include <cstdint>

#include "state/viewer_state.h"

struct PictureLayout {
    int32_t mode = 0;       // StereoMode of the picture
    bool composed = true;   // false while the view shows the browser area as it is
    Point origin;           // the view's client origin relative to its monitor's top-left corner
    int32_t areaWidth = 0;  // the rectangle, at the view's origin, that the picture is centred on
    int32_t areaHeight = 0;
    int32_t width = 0;  // the picture
    int32_t height = 0;
};

// The picture's top-left corner in view coordinates. An uncomposed picture
// (the whole frame of the source as it is) at the view's top-left corner, so
// that a point of the view is the same point of the frame. A composed one
// centred on the area
// (halves truncated toward zero); for the interleaved modes moved by at most
// one pixel so that the first image's lines, sub-pixel triples or cells land
// on even rows or columns of the monitor (counted from 0 at its top-left), as a
// passive display separates the eyes by the panel's own pixels:
//   7 (rows):          the picture's bottom row (stored row 0) on an even row;
//   80 (columns), 8 (sub-pixel triples): its first column on an even column;
//   9 (checkerboard):  its bottom-left cell on a cell of even row + column.
Point PlacePicture(const PictureLayout& layout);

// The monitor for the full-screen view: the first in the list that has no
// pixel in common with the source (covering any of it would feed the view back
// into its own capture) and is not the monitor holding the main window (the one
// sharing most of its area). -1 when there is none.
int ChooseFullScreenMonitor(const Rect* monitors, int count, const Rect& mainWindow,
                            const Rect& source);

// Whether `monitor` is still one of the monitors, exactly (a changed resolution
// or position counts as gone).
bool HasMonitor(const Rect* monitors, int count, const Rect& monitor);
