// Zoom resampling of a captured frame (both halves of the pair together), done
// before the pair is cropped and composed.
#pragma once

#include <array>
#include <cstdint>

#include "base/dib_image.h"

// The zoom settings (the viewer's zoomPercent, doubleWidth and doubleHeight).
// The resamplers take any values: a zoom below 1 counts as 1 and any non-zero
// doubling flag as 1 (a hand-edited favorite can hold anything).
struct ZoomSettings {
    int32_t zoomPercent = 100;
    int32_t doubleWidth = 0;
    int32_t doubleHeight = 0;
};
// The settings as the resamplers read them, brought into range as above.
ZoomSettings ZoomSettingsInRange(const ZoomSettings& zoom);

// What the zoom makes of a frame of a given size. The size rules live here
// alone: the resamplers follow the plan, and a caller that must explain a
// missing picture asks for it instead of working the sizes out again.
enum class ZoomStep {
    kNone,       // 100 % without doubling: the frame itself
    kEnlarge,    // bilinear enlargement and the doublings
    kKeepFrame,  // an enlargement to a width of 0 makes no block: the frame itself
    kTooLarge,   // more than 65535 on a side or 16 Mpixels: no image
    kReduce,     // area-averaging reduction
    kNoColumn,   // a reduction to a width of 0: no image
};
struct ZoomPlan {
    ZoomStep step = ZoomStep::kNone;
    int64_t width = 0;  // of the result (the frame's for kNone and kKeepFrame)
    int64_t height = 0;
    // Enlargement only: the frame is stretched to virtualWidth x virtualHeight;
    // with `stacked` (double height) the upper half of the virtual rows is set
    // to the right of the lower half.
    int64_t virtualWidth = 0;
    int64_t virtualHeight = 0;
    bool stacked = false;
};
ZoomPlan PlanZoom(int64_t width, int64_t height, const ZoomSettings& zoom);

// The three resamplers share one rule: each takes the frame over and returns
// the image to crop and compose, which is the frame itself, a new image, or
// none. Whatever is not returned has been freed.

// The frame itself at 100 % without doubling, otherwise the enlargement or the
// reduction as PlanZoom says.
DibOwner ZoomImage(DibOwner frame, const ZoomSettings& zoom);

// Bilinear enlargement and the doublings: a new image; none when the zoomed
// size is too large (kTooLarge); the frame itself when no block can be had for
// the result (then it is composed at its captured size).
DibOwner EnlargeImage(DibOwner frame, const ZoomSettings& zoom);

// Area-averaging reduction: a new image, or none when the result cannot be
// created (a zoomed width of 0, no memory). A zoom above 100 % is taken as
// 100 % here.
DibOwner ReduceImage(DibOwner frame, const ZoomSettings& zoom);

// The pixel work of EnlargeImage and ReduceImage into a result of the planned
// size (the frame and the result stay the caller's), drawn by the given row
// functions (the resamplers use ChosenRows()); and the whole-image plain loops
// that the tests hold every variant to. The reduction's result has rows.
struct RowFunctions;
void EnlargePixels(DibImage frame, const ZoomPlan& plan, DibImage result, const RowFunctions& rows);
void ReducePixels(DibImage frame, DibImage result, const RowFunctions& rows);
void EnlargePixelsReference(DibImage frame, const ZoomPlan& plan, DibImage result);
void ReducePixelsReference(DibImage frame, DibImage result);

// Entry [a][b] = floor(a * b / 255): channel value a at weight b out of 255.
using ProductTableType = std::array<std::array<uint8_t, 256>, 256>;
const ProductTableType& ProductTable();
