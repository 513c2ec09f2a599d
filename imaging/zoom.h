// Zoom resampling of a captured frame (both halves of the pair together), done
// before the pair is cropped and composed.
#pragma once

#include <array>
#include <cstdint>

#include "capture/dib_image.h"

// The zoom settings of g_state as the resamplers use them: a zoom below 1
// counts as 1 and any non-zero doubling flag as 1 (a hand-edited favorite can
// hold anything).
struct ZoomSettings {
    int32_t zoomPercent = 100;
    int32_t doubleWidth = 0;
    int32_t doubleHeight = 0;
};
ZoomSettings CurrentZoomSettings();

// Takes over the frame. Returns the frame itself (100 % without doubling), a new
// image (the frame has been freed), or none (the frame has been freed too).
DibImage ZoomImage(DibImage frame);

// Bilinear enlargement and the doublings. Returns a new image and frees the
// frame; returns the frame itself, unfreed, when the block cannot be had; and
// none, with the frame freed, when the zoomed size exceeds 65535 on a side.
DibImage EnlargeImage(DibImage frame);

// Area-averaging reduction. Returns a new image, or none when the result cannot
// be created (a zoomed width of 0, no memory); the frame is freed either way.
// A zoom above 100 % is taken as 100 % here.
DibImage ReduceImage(DibImage frame);

// Entry [a][b] = floor(a * b / 255): channel value a at weight b out of 255.
using ProductTableType = std::array<std::array<uint8_t, 256>, 256>;
const ProductTableType& ProductTable();
