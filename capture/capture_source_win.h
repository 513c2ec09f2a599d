// The Win32 side of the frames' source: reading the picked window on each
// tick, and the pick itself, which watches the whole screen's mouse and
// keyboard through low-level hooks (a click in another program's window never
// reaches a window of this one otherwise) and swallows the picking click.
#pragma once

#include <windows.h>

#include "state/viewer_state.h"

// Posted by the hooks to the window that armed the pick.
constexpr UINT WM_SOURCE_PICKED = WM_APP + 1;       // wParam, lParam: the click's screen x, y
constexpr UINT WM_SOURCE_PICK_CANCEL = WM_APP + 2;  // Escape

// Arms the pick; the hooks report to `notify`. False (and nothing armed) when
// the hooks cannot be set.
bool StartWindowPick(HWND notify);
// Ends an armed pick without choosing.
void CancelWindowPick();
// The click of a pick at a screen point: the top-level window there becomes
// the source unless it is the viewer's own or none. Returns the verdict.
int FinishWindowPick(POINT point);

// Brings the state up to date with the source before a tick reads the screen:
// the browser host's screen origin, or the picked window's client area,
// title, minimised state and closing.
void RefreshCaptureSource();

// The current source's whole frame on the virtual screen, read now.
Rect CurrentSourceScreenRect();
