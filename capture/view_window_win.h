// The view window: shows the composed frame, owns the capture timer, and turns
// mouse gestures into offsets, capture areas and detection seeds.
#pragma once

#include <windows.h>

constexpr UINT WM_VIEW_SELECTAREA = WM_USER + 1;
constexpr UINT WM_VIEW_RESTARTTIMER = WM_USER + 2;
// Sent by the main window after every command and resize: the selection may have
// changed under a gesture, and the capture timer follows the state.
constexpr UINT WM_VIEW_STATECHANGED = WM_USER + 3;
constexpr UINT_PTR VIEW_TIMER_ID = 1;
constexpr int CROSSHAIR_LENGTH = 2000;

LRESULT CALLBACK ViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void DrawCrosshair(HDC dc, int x, int y);
// Whether the view's capture timer is set (for the tests).
bool CaptureTimerIsSet();
