#include "app/commands.h"

#include <cstdint>

void StopDetection(ViewerState& s) {
    if (s.autoDetect == 1) {
        s.autoDetect = 0;
        s.selection = kSelectionNone;
        s.eraseNext = 1;
    }
}

void StopDetectionErase(ViewerState& s) {
    s.eraseNext = 1;
    StopDetectionKeepErase(s);
}

void StopDetectionKeepErase(ViewerState& s) {
    if (s.autoDetect == 1) {
        s.autoDetect = 0;
        s.selection = kSelectionNone;
    }
}

int SelectStereoMode(ViewerState& s, int commandId) {
    StopDetectionErase(s);
    s.stereoMode = commandId - IDM_MODE_BASE;
    return s.stereoMode;
}

void StepOffset(ViewerState& s, int commandId) {
    StopDetectionErase(s);
    // Offsets stay far from the 32-bit limits however long a key is held.
    constexpr int32_t kLimit = 65535;
    switch (commandId) {
        case IDM_OFFSET_UP: if (s.offsetY > -kLimit) --s.offsetY; break;
        case IDM_OFFSET_DOWN: if (s.offsetY < kLimit) ++s.offsetY; break;
        case IDM_OFFSET_LEFT: if (s.offsetX < kLimit) ++s.offsetX; break;
        case IDM_OFFSET_RIGHT: if (s.offsetX > -kLimit) --s.offsetX; break;
        default: break;
    }
}

int FitZoom(const ViewerState& s) {
    if (s.selection != kSelectionSet) return 0;
    const int64_t areaHeight = int64_t{s.captureArea.bottom} - s.captureArea.top;
    if (areaHeight <= 0) return 0;  // a restored area without height has no fit
    const int64_t fit = (int64_t{s.browserArea.bottom} - s.browserArea.top) * 100 / areaHeight;
    if (fit < 1) return 1;
    return fit > 100000 ? 100000 : static_cast<int>(fit);
}

int NextZoom(int commandId, int zoom, int fit) {
    const int64_t z = zoom;
    switch (commandId) {
        case IDM_REAL_SIZE: return 100;
        case IDM_FIT: return fit > 0 ? fit : 100;
        case IDM_ZOOM_UP: {
            int64_t n = z * 110 / 100;
            if (n < 10) n += 1;  // small zooms must still grow
            const int64_t cap = fit > 0 ? fit : 100;
            return static_cast<int>(n > cap ? cap : n);
        }
        case IDM_ZOOM_DOWN: {
            const int64_t n = z * 100 / 110;
            return n < 1 ? 1 : static_cast<int>(n);
        }
        default: return zoom;
    }
}

void ZoomCommand(ViewerState& s, int commandId) {
    if (s.autoDetect == 1) {
        s.autoDetect = 0;
        s.selection = kSelectionNone;
    }
    s.zoomPercent = NextZoom(commandId, s.zoomPercent, FitZoom(s));
    s.eraseNext = 1;
}

void ToggleSwapEyes(ViewerState& s) {
    StopDetection(s);
    s.swapEyes = ToggleFlag(s.swapEyes);
}

void ToggleDoubleWidth(ViewerState& s) {
    StopDetectionKeepErase(s);
    s.doubleWidth = ToggleFlag(s.doubleWidth);
    if (s.doubleWidth == 1) s.doubleHeight = 0;
    s.eraseNext = 1;
}

void ToggleDoubleHeight(ViewerState& s) {
    StopDetectionKeepErase(s);
    s.doubleHeight = ToggleFlag(s.doubleHeight);
    if (s.doubleHeight == 1) s.doubleWidth = 0;
    s.eraseNext = 1;
}

void ToggleBrowserKeys(ViewerState& s) { s.browserKeys = ToggleFlag(s.browserKeys); }

void ResetView(ViewerState& s) {
    if (s.autoDetect == 1) s.autoDetect = 0;
    s.selection = kSelectionNone;
    s.offsetX = 0;
    s.offsetY = 0;
    s.zoomPercent = 100;
    s.eraseNext = 1;
}

const MenuItemDef kContextMenuItems[17] = {
    {IDM_URL_JUMP, IDS_MENU_URL_JUMP},         {IDM_FAVORITE, IDS_MENU_FAVORITE},
    {IDM_COPY, IDS_MENU_COPY},                 {IDM_PASTE, IDS_MENU_PASTE},
    {IDM_IE_URL, IDS_MENU_IE_URL},             {IDM_GO_BACK, IDS_MENU_GO_BACK},
    {IDM_GO_FORWARD, IDS_MENU_GO_FORWARD},     {IDM_CAPTURE_FPS, IDS_MENU_CAPTURE_FPS},
    {IDM_SET_AREA, IDS_MENU_SET_AREA},         {IDM_SWAP, IDS_MENU_SWAP},
    {IDM_REAL_SIZE, IDS_MENU_REAL_SIZE},       {IDM_FIT, IDS_MENU_FIT},
    {IDM_DOUBLE_WIDTH, IDS_MENU_DOUBLE_WIDTH}, {IDM_DOUBLE_HEIGHT, IDS_MENU_DOUBLE_HEIGHT},
    {IDM_HELP, IDS_MENU_HELP},                 {IDM_ABOUT, IDS_MENU_ABOUT},
    {IDM_CLOSE, IDS_MENU_CLOSE},
};

bool IsMenuItemChecked(const ViewerState& s, int commandId) {
    if (commandId >= IDM_MODE_BASE && commandId <= IDM_MODE_LAST) {
        return s.stereoMode == commandId - IDM_MODE_BASE;
    }
    switch (commandId) {
        case IDM_SWAP: return s.swapEyes == 1;
        case IDM_DOUBLE_WIDTH: return s.doubleWidth == 1;
        case IDM_DOUBLE_HEIGHT: return s.doubleHeight == 1;
        default: return false;
    }
}

namespace {
// Virtual-key codes, spelled out so that this file needs no windows.h.
constexpr int kVkPrior = 0x21, kVkNext = 0x22, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
              kVkDown = 0x28, kVkEscape = 0x1B, kVkNumpad0 = 0x60;
}  // namespace

const AcceleratorDef kAccelerators[44] = {
    {'0', 0, 1000}, {'1', 0, 1001}, {'2', 0, 1002}, {'3', 0, 1003}, {'4', 0, 1004},
    {'5', 0, 1005}, {'6', 0, 1006}, {'7', 0, 1007}, {'8', 0, 1008}, {'9', 0, 1009},
    {kVkNumpad0 + 0, 0, 1000}, {kVkNumpad0 + 1, 0, 1001}, {kVkNumpad0 + 2, 0, 1002},
    {kVkNumpad0 + 3, 0, 1003}, {kVkNumpad0 + 4, 0, 1004}, {kVkNumpad0 + 5, 0, 1005},
    {kVkNumpad0 + 6, 0, 1006}, {kVkNumpad0 + 7, 0, 1007}, {kVkNumpad0 + 8, 0, 1008},
    {kVkNumpad0 + 9, 0, 1009},
    {kVkUp, 0, IDM_OFFSET_UP}, {kVkDown, 0, IDM_OFFSET_DOWN},
    {kVkLeft, 0, IDM_OFFSET_LEFT}, {kVkRight, 0, IDM_OFFSET_RIGHT},
    {'S', 0, IDM_URL_JUMP}, {'N', 0, IDM_NOTHING}, {'T', 0, IDM_SET_AREA},
    {'B', 0, IDM_CAPTURE_FPS}, {'X', 0, IDM_SWAP}, {kVkPrior, 0, IDM_ZOOM_UP},
    {kVkNext, 0, IDM_ZOOM_DOWN}, {'F', 0, IDM_FIT}, {'J', 0, IDM_REAL_SIZE},
    {kVkRight, kAccelAlt, IDM_GO_FORWARD}, {kVkLeft, kAccelAlt, IDM_GO_BACK},
    {'W', 0, IDM_DOUBLE_WIDTH}, {'A', 0, IDM_FAVORITE}, {'E', 0, IDM_AUTO_DETECT},
    {'K', 0, IDM_BROWSER_KEYS}, {'Y', 0, IDM_DOUBLE_HEIGHT},
    {'V', kAccelCtrl, IDM_PASTE}, {'C', kAccelCtrl, IDM_COPY},
    {kVkEscape, 0, IDM_RESET}, {'I', 0, IDM_IE_URL},
};
