// The view window: shows the composed frame, owns the capture timer, and turns
// mouse gestures into offsets, capture areas and detection seeds.
#pragma once

#include <windows.h>

constexpr UINT WM_VIEW_SELECTAREA = WM_USER + 1;
constexpr UINT WM_VIEW_RESTARTTIMER = WM_USER + 2;
constexpr UINT_PTR VIEW_TIMER_ID = 1;
constexpr int CROSSHAIR_LENGTH = 2000;
constexpr int MIN_SELECTION_SIZE = 10;

LRESULT CALLBACK ViewWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void DrawCrosshair(HDC dc, int x, int y);
