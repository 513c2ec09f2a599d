// The one process-wide record of the running viewer. Every subsystem reads and
// writes its fields directly, always on the user-interface thread.
#pragma once

#include <cstdint>

#include "base/flag.h"
#include "base/rect.h"
#include "detect/detect.h"
#include "base/dib_image.h"
#include "imaging/stereo_mode.h"

// Window and interface handles are kept as opaque pointers so that this header
// stays free of windows.h; the Win32 side casts them to HWND and friends.
struct HWND__;
struct HINSTANCE__;
struct IWebBrowser2;

// SelectionState values.
enum : int32_t {
    kSelectionNone = 0,       // the whole browser area is captured
    kSelectionSet = 1,        // captureArea is in force
    kSelectionCrosshair = 2,  // an area is being chosen, crosshair drawn
    kSelectionArmed = 3,      // an area is being chosen, no crosshair yet
};

constexpr int kUrlHistorySlots = 10;
constexpr int kUrlHistorySlotSize = 200;

struct ViewerState {
    // Display parameters (a favorite saves and restores all of them).
    int32_t stereoMode = 0;
    int32_t captureFps = 30;
    int32_t zoomPercent = 100;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t swapEyes = 0;
    int32_t doubleWidth = 0;
    int32_t doubleHeight = 0;

    // Capture area and selection, in pixels from the browser host window's top-left.
    Rect browserArea;
    Rect captureArea;
    int32_t selection = kSelectionNone;
    int32_t keepOffsets = 0;
    int32_t viewWidth = 1000;

    // Automatic capture-area detection.
    int32_t autoDetect = 0;
    DetectionState detection;

    // The frame on show.
    DibOwner viewImage;

    // The source of the frames: the browser (null) or a window the user picked,
    // read at its client area. Never stored in the settings or a favorite.
    HWND__* sourceWindow = nullptr;
    Rect sourceArea;     // the picked window's client area (0, 0, w, h); empty while minimised
    Point sourceOrigin;  // the whole frame's top-left on the virtual screen, as of the last tick
    int32_t sourceMinimised = 0;
    int32_t picking = 0;         // key G armed a pick: the next click chooses the window
    char sourceTitle[256] = {};  // the status line's name of the picked window

    // Shell flags.
    int32_t eraseNext = 0;
    int32_t browserKeys = 0;
    int32_t closing = 0;

    // Texts: ANSI, zero-terminated, sizes include the terminator.
    char currentUrl[512] = {};
    char pageTitle[256] = {};
    char requestedUrl[256] = {};
    char favoritesPath[260] = {};
    char urlHistory[kUrlHistorySlots][kUrlHistorySlotSize] = {};
    char favoriteParams[256] = {};
    char lastTitle[256] = {};

    // Dialog memory.
    int32_t saveParameters = 1;
    int32_t favoriteIndex = 0;

    // View bookkeeping.
    Point crosshair;
    Point mousePos;
    int32_t viewGesture = 0;       // the mouse gesture under way (capture/view_gestures.h)
    int32_t dragStartX = 0;        // an offset drag's press x
    int32_t dragStartOffsetX = 0;  // and offsetX at that press
    // The view alone over the whole of another monitor (F11), and that monitor.
    int32_t fullScreen = 0;
    Rect fullScreenMonitor;

    // Handles and interfaces.
    HINSTANCE__* instance = nullptr;
    HWND__* mainWindow = nullptr;
    HWND__* browserWindow = nullptr;
    HWND__* viewWindow = nullptr;
    IWebBrowser2* browser = nullptr;
};

extern ViewerState g_state;
