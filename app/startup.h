// Decisions of start-up and layout, kept apart from the windows they steer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "state/viewer_state.h"

// "StereoType" as read from the settings; the empty text means the default 3.
int StereoModeFromSetting(const char* text);
// "Capfrq" as read from the settings; empty means 20; the result is clamped to 1..60.
int CaptureFpsFromSetting(const char* text);

// The favorites file beside the program: exePath up to its last backslash, then
// "fvtarven.txt". Bytes of 0x80 and above lead a double-byte character whose
// trail byte is never taken for a separator. When the result does not fit `size`
// bytes, `out` becomes the empty text (no favorites) and 0 is returned.
int BuildFavoritesPath(const char* exePath, char* out, size_t size);

// The bytes of `path` up to and including its last backslash (a trail byte of
// a double-byte character is never taken for one).
size_t FolderPartLength(const char* path);

// The document mode of the hosted browser control is chosen per program, by a
// value named after the running program's file under this key of the current
// user; 11001 asks for the newest standards mode (IE11 edge mode).
constexpr const char kBrowserEmulationKey[] =
    "Software\\Microsoft\\Internet Explorer\\Main\\FeatureControl\\FEATURE_BROWSER_EMULATION";
constexpr unsigned kBrowserEmulationEdgeMode = 11001;

// The value's name: the file part of the program's path (a renamed program gets
// its own). No name (0, `out` empty) for an empty path, a path ending in a
// backslash, or a name that does not fit `size` bytes.
int BrowserEmulationValueName(const char* exePath, char* out, size_t size);

// Whether start-up writes the value, given what the key holds under the
// program's name: only a missing value is written. Any value there (another
// number, or a value of another type, which the caller passes as 0) is the
// user's own choice, or an earlier run's 11001, and is left alone.
bool ShouldWriteBrowserEmulation(const std::optional<uint32_t>& existing);

struct Layout {
    Rect
        view;  // x, y, width, height of the view window (left, top, right = width, bottom = height)
    Rect browser;  // x, y, width, height of the browser host window
};

// The upper half of the client area for the view, the lower half of the same
// size for the browser host.
Layout SplitClientArea(int clientWidth, int clientHeight);

// The main window's resize: the view gets the upper half of the client area,
// the browser host the lower half of the same size; browserArea, the offsets,
// the selection and the zoom follow as the resize rules say.
Layout ApplyResize(ViewerState& s, int clientWidth, int clientHeight);
