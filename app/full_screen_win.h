// The view alone, borderless and topmost, over the whole of another monitor
// (the 3D TV or the second display), and back into the main window.
#pragma once

#include <windows.h>

#include "state/viewer_state.h"

constexpr int kMaxMonitors = 32;

// The monitors' rectangles in screen coordinates; returns how many.
int ListMonitors(Rect (&monitors)[kMaxMonitors]);

// The F11 command: full screen on a monitor holding neither the main window
// nor the page being captured, or back to the window. With no such monitor a
// message box says why, and nothing else changes.
void ToggleFullScreen(HWND mainWindow);

// Makes the view a topmost popup covering `monitor`, owned by the main window
// (so it has no taskbar button and goes with it), and gives it the keyboard.
void EnterFullScreen(HWND mainWindow, const Rect& monitor);
// Puts the view back as the main window's child, in the upper half.
void LeaveFullScreen(HWND mainWindow);
// After a display change: back to the window when the monitor is gone.
void CheckFullScreenMonitor(HWND mainWindow);
