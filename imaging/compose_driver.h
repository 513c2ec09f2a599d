// The compose driver: zoom the captured frame, turn the user's offsets into a
// crop of each half, and compose the pair for the stereo mode.
#pragma once

#include <cstdint>

#include "base/dib_image.h"
#include "imaging/stereo_mode.h"
#include "imaging/zoom.h"

// Pixels of the zoomed frame's width (height) that an offset must leave over.
constexpr int32_t CROP_MARGIN = 10;

// The offset split into its positive and negative parts, all >= 0, in pixels
// of the zoomed frame. At most one of posX and negX is non-zero, and likewise
// for posY and negY.
struct CropOffsets {
    int32_t posX = 0;
    int32_t posY = 0;
    int32_t negX = 0;
    int32_t negY = 0;
};

// Limits |dx| to width - CROP_MARGIN and |dy| to height - CROP_MARGIN, keeping
// the sign. A frame smaller than the margin allows no offset at all.
CropOffsets ComputeCropOffsets(int32_t width, int32_t height, int32_t dx, int32_t dy);

// The offsets scaled from captured-frame pixels to zoomed-frame pixels,
// (doubling + 1) x zoom x offset / 100, truncated toward zero and held within
// 32 bits. Reads the zoom settings as ZoomImage does.
int32_t ScaleOffsetX(int32_t offsetX, const ZoomSettings& zoom);
int32_t ScaleOffsetY(int32_t offsetY, const ZoomSettings& zoom);

// What a frame is composed with besides the zoom: the viewer's stereoMode,
// offsetX, offsetY (in captured-frame pixels) and swapEyes.
struct ComposeSettings {
    int32_t mode = kModeSideBySide;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t swapEyes = 0;
};

// Takes the frame over (freed on every path) and returns a new composed image,
// or none.
DibOwner ComposeStereoFrame(DibOwner frame, const ZoomSettings& zoom,
                            const ComposeSettings& compose);
