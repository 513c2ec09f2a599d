// Automatic capture-area detection: finds the rectangle of the browser area
// that holds the picture, first from the image detail around a seed point,
// then from the pixels that change between frames. Works on g_state's
// detectImage, detectedArea, detectPhase and detectSeed.
#pragma once

#include "app/viewer_state.h"
#include "capture/dib_image.h"

// Phase 0: analyses the stored reference around detectSeed, then makes a copy
// of `frame` the new reference. Returns `frame` unchanged (nullptr for nullptr).
DibImage DetectAreaAroundSeed(DibImage frame);

// Phases 1 and 2: compares `frame` with the reference and grows detectedArea
// over the lines and columns with many changed pixels. Returns `frame` unchanged.
DibImage DetectAreaByChange(DibImage frame);

// The detection road of a capture while autoDetect is 1: the step of the
// current phase, and after a seeded analysis the seed goes back to the centre
// of the returned frame ((0, 0) for no frame). The frame stays the caller's.
DibImage RunDetectionStep(DibImage frame);

// Command 3018: switches the mode on or off; switching off adopts a non-empty
// detected area as the capture area.
void SwitchAutoDetect(ViewerState& s);

// A left click at (x, y) in the view. While the detection watches for changes
// (phase 1) it becomes the new seed and the next capture analyses around it;
// returns true then, so that the view starts no drag.
bool SeedClick(ViewerState& s, int x, int y);
