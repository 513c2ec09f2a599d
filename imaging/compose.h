// The stereo mode compositor: builds the picture for one display mode from a
// frame that holds a stereo pair side by side.
#pragma once

#include <cstdint>

#include "base/dib_image.h"

// Crops each half of the frame (posX, posY, negX, negY, all >= 0, see
// CropOffsets) and combines the two images for `mode` (0..9, 80; any other
// value gives a black picture); with swapEyes non-zero the right half is the
// first image. Only reads the frame; the result is new. Returns none for a frame
// of none, a negative crop, a crop that leaves no column (or fewer than no
// row), or when the result cannot be created. A crop that leaves no row gives
// an image of height 0.
DibOwner ComposeStereoPair(DibImage frame, int32_t posX, int32_t posY, int32_t negX, int32_t negY,
                           int32_t mode, int32_t swapEyes);

// Columns of each image's window: half the frame's width less both crops. No
// image exists unless this is at least 1.
inline int64_t PairWindowColumns(int64_t frameWidth, int64_t posX, int64_t negX) {
    return frameWidth / 2 - negX - posX;
}
