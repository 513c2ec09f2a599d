// The source of the frames: the hosted browser's area, or the client area of
// another window on the screen that the user picked. Decisions only; the
// Win32 side (capture_source_win.cpp) reads the windows and applies them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/viewer_state.h"

// What the Win32 side read of the picked window on one tick.
struct SourceWindowReading {
    bool exists = false;     // still a window (false once it has closed)
    bool minimised = false;  // iconic: nothing of it is on the screen
    Point clientOrigin;      // its client area's top-left, virtual-screen coordinates
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
};

// Applies one reading of the picked window to the state: its client area
// becomes the frame's area (`sourceArea`, `sourceOrigin`); a minimised window
// gives an empty area (no frame, a black view); a window that is gone hands
// the capture back to the browser. A change of what is shown erases the view.
void ApplySourceReading(ViewerState& s, const SourceWindowReading& reading);

// Makes the picked window the source (or, for null, the browser again). A
// capture area chosen on the old source means nothing on the new one, so it is
// dropped, and the detection ends.
void SetCaptureSource(ViewerState& s, HWND__* window);

// The whole frame's rectangle in frame coordinates: the picked window's client
// area, or the browser area.
Rect WholeSourceArea(const ViewerState& s);

// The part of `area` (frame coordinates) inside the source's whole area; empty
// when nothing is. A picked window's frame holds nothing beyond its client
// area, however the capture area was dragged or the window resized since.
Rect InsideSource(const ViewerState& s, const Rect& area);

// Where the current source's whole frame lies on the (virtual) screen, as of
// the last tick: `sourceOrigin` plus the whole area's size. For the browser,
// the origin is the browser host window's, which each tick records too.
Rect SourceScreenRect(const ViewerState& s);

// Key G: arms a pick, or cancels an armed one, or, while a picked window is
// the source, returns to the browser.
enum class SourceKeyAction { kArmPick, kCancelPick, kReturnToBrowser };
SourceKeyAction SourceKeyActionFor(const ViewerState& s);

// Whether a clicked top-level window may become the source. The viewer's own
// windows (any of its process) are refused; a click on no window, or on the
// desktop itself, picks nothing.
enum class PickVerdict { kAccept, kRefuseViewer, kNothing };
PickVerdict JudgePick(bool windowFound, bool isDesktop, uint32_t windowProcess,
                      uint32_t viewerProcess);

// What the status line shows in place of the address while another window is
// the source: its title, or `untitled` for a window without one, put into
// `minimisedFormat` (one %s) while it is minimised. Cut to `size` bytes.
void FormatSourceName(const char* title, bool minimised, const char* minimisedFormat,
                      const char* untitled, char* out, size_t size);

// The text that stands for the address in the status line.
const char* StatusAddress(const ViewerState& s);
