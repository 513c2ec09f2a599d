// The view's mouse gestures as states: the offset drag, the capture-area
// selection and the seed click, each driven by the view's own button, move and
// capture messages (no local message loop). StepGesture decides; the view
// window applies the effects, and derives its capture timer from the state
// with CaptureTimerRuns alone.
#pragma once

#include <cstdint>

#include "state/viewer_state.h"

// A selected rectangle narrower or lower than this, in pixels, is dropped.
constexpr int MIN_SELECTION_SIZE = 10;

// The gesture under way, between a press and its release (or a lost capture).
enum : int32_t {
    kGestureNone = 0,
    kGestureDrag = 1,    // the left button shifts offsetX
    kGestureSelect = 2,  // the left button drags the capture area's second corner
};

// The part of the viewer state that the gestures read and write.
struct GestureState {
    int32_t gesture = kGestureNone;
    int32_t selection = kSelectionNone;
    int32_t offsetX = 0;
    int32_t dragStartX = 0;        // the press x of a drag
    int32_t dragStartOffsetX = 0;  // offsetX at that press
    Point crosshair;               // where the moving crosshair is drawn
    Point mousePos;                // the last crosshair move; while selecting, the press point
    Rect captureArea;
};

GestureState GestureStateOf(const ViewerState& s);
void StoreGestureState(ViewerState& s, const GestureState& g);

enum class GestureEvent {
    kButtonDown,    // WM_LBUTTONDOWN
    kMove,          // WM_MOUSEMOVE
    kButtonUp,      // WM_LBUTTONUP
    kCaptureLost,   // WM_CAPTURECHANGED: another window took the mouse
    kSelectArea,    // WM_VIEW_SELECTAREA: arm a new selection
    kStateChanged,  // a command or a resize may have changed the selection
};

struct GestureInput {
    GestureEvent event = GestureEvent::kStateChanged;
    Point at;                   // the pointer, signed 16-bit view coordinates
    bool awaitingSeed = false;  // the detection waits for a click (phase 1)
};

// What the view does after a step. The crosshair toggles are drawn in order with
// an inverting pen, so drawing one twice removes it.
enum class GestureFrame {
    kNone,
    kLive,   // capture and compose now, repaint at once with erasing
    kWhole,  // capture the whole browser area uncomposed, repaint at once with erasing
};
struct GestureEffects {
    bool takeCapture = false;
    bool releaseCapture = false;
    bool focus = false;
    bool seed = false;
    Point seedAt;  // unsigned 16-bit, as the detection reads the click
    GestureFrame frame = GestureFrame::kNone;
    int crosshairCount = 0;
    Point crosshairs[2];
};

struct GestureStep {
    GestureState state;
    GestureEffects effects;
};

GestureStep StepGesture(const GestureState& s, const GestureInput& input);

// The capture timer runs unless a drag is under way or a selection is armed:
// while selecting, the view shows one still image of the whole browser area.
bool CaptureTimerRuns(const GestureState& s);
