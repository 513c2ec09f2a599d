// Automatic capture-area detection: finds the rectangle of the browser area
// that holds the picture, first from the image detail around a seed point,
// then from the pixels that change between frames. Everything it keeps between
// frames is in one DetectionState, which the viewer holds and passes in.
#pragma once

#include <cstdint>
#include <vector>

#include "base/rect.h"
#include "base/dib_image.h"

struct DetectionState {
    // The reference frame: a copy of an earlier frame.
    DibOwner detectImage;
    // 0: analyse around the seed next; 1: watch for changes; 2: changes seen.
    int32_t detectPhase = 0;
    // Frame coordinates, y from the top line.
    Rect detectedArea;
    Point detectSeed;
    // Per-line and per-column counts of one step, kept so that a step on a
    // frame of the same size allocates nothing.
    std::vector<int32_t> lineCounts;
    std::vector<int32_t> columnCounts;
};

// The state of a detection that has not seen a frame: no reference, phase 0,
// empty area, seed (0, 0). Frees the reference.
void ResetDetection(DetectionState& d);

// Phase 0: analyses the stored reference around detectSeed, then makes a copy
// of `frame` the new reference. Returns `frame` unchanged (nullptr for nullptr).
DibImage DetectAreaAroundSeed(DetectionState& d, DibImage frame);

// Phases 1 and 2: compares `frame` with the reference and grows detectedArea
// over the lines and columns with many changed pixels. Returns `frame` unchanged.
DibImage DetectAreaByChange(DetectionState& d, DibImage frame);

// The detection road of a capture while the mode is on: the step of the
// current phase, and after a seeded analysis the seed goes back to the centre
// of the returned frame ((0, 0) for no frame). The frame stays the caller's.
DibImage RunDetectionStep(DetectionState& d, DibImage frame);

// Command 3018 with the mode at `autoDetect`: drops the reference, goes back to
// phase 0 and toggles the mode. What the viewer then does with its own fields:
struct AutoDetectSwitch {
    int32_t autoDetect = 0;  // the new mode
    // Switching off with a non-empty detected area: it becomes the capture area.
    bool adoptArea = false;
    Rect area;
};
AutoDetectSwitch SwitchAutoDetect(DetectionState& d, int32_t autoDetect);

// A left click at (x, y) in the view with the mode at `autoDetect`. While the
// detection watches for changes (phase 1) it becomes the new seed and the next
// capture analyses around it; returns true then, so that the view starts no drag.
bool SeedClick(DetectionState& d, int32_t autoDetect, int x, int y);
