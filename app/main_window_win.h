// The main frame window "Duovue": the browser host below, the view above, the
// commands, the two-step close; and the message loop with its keyboard filter.
#pragma once

#include <windows.h>

constexpr UINT_PTR CLOSE_TIMER_ID = 1;
constexpr UINT CLOSE_DELAY_MS = 100;

// Initialises control hosting and registers "Duovue" and "TARVENVIEW".
bool RegisterWindowClasses(HINSTANCE instance);
HWND CreateMainWindow(HINSTANCE instance);
LRESULT CALLBACK MainWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether a keyboard message bypasses the accelerator table: with browserKeys on,
// keys aimed at windows other than the view and the main frame window do.
bool BypassesAccelerators(const MSG& msg);
// Runs until WM_QUIT; returns its exit code.
int RunMessageLoop(HWND mainWindow, HACCEL accelerators);

// The commands (commands_win.cpp).
void OnCommand(HWND hwnd, int commandId);
void ShowContextMenu(HWND hwnd);
// Builds the context menu for the current state; the caller destroys it.
HMENU BuildContextMenu();
