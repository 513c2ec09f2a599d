#include "capture/view_gestures.h"

#include <cstdlib>

namespace {
bool Selecting(int32_t selection) {
    return selection == kSelectionCrosshair || selection == kSelectionArmed;
}

void Toggle(GestureEffects& e, Point at) {
    e.crosshairs[e.crosshairCount++] = at;
}

// A restored or rescaled offset may sit anywhere in 32 bits; the drag saturates
// rather than wrapping.
int32_t DraggedOffset(const GestureState& s, int32_t x) {
    const int64_t offset = int64_t{s.dragStartOffsetX} + (int64_t{x} - s.dragStartX);
    if (offset > INT32_MAX) return INT32_MAX;
    if (offset < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(offset);
}

GestureStep ButtonDown(GestureState s, const GestureInput& in) {
    GestureEffects e;
    if (s.gesture != kGestureNone) return {s, e};  // the button is down already
    if (in.awaitingSeed) {
        // The detection reads the click as unsigned 16-bit coordinates.
        e.seed = true;
        e.seedAt = {static_cast<uint16_t>(in.at.x), static_cast<uint16_t>(in.at.y)};
        return {s, e};
    }
    if (Selecting(s.selection)) {
        // The crosshair that followed the pointer sits at the press point: it
        // goes, and the first move draws the fixed corner there again.
        if (s.selection == kSelectionCrosshair) Toggle(e, in.at);
        s.gesture = kGestureSelect;
        s.crosshair = in.at;
        s.mousePos = in.at;
    } else {
        s.gesture = kGestureDrag;
        s.dragStartX = in.at.x;
        s.dragStartOffsetX = s.offsetX;
    }
    e.takeCapture = true;
    return {s, e};
}

GestureStep Move(GestureState s, const GestureInput& in) {
    GestureEffects e;
    if (s.gesture == kGestureDrag) {
        s.offsetX = DraggedOffset(s, in.at.x);
        e.frame = GestureFrame::kLive;
    } else if (s.gesture == kGestureSelect) {
        Toggle(e, s.crosshair);
        s.crosshair = in.at;
        Toggle(e, in.at);
    } else if (Selecting(s.selection)) {
        // Before the press a crosshair follows the pointer.
        if (s.selection == kSelectionCrosshair) Toggle(e, s.crosshair);
        s.selection = kSelectionCrosshair;
        s.mousePos = in.at;
        s.crosshair = in.at;
        Toggle(e, in.at);
    }
    return {s, e};
}

// The press point and the released corner make the capture area; a rectangle
// narrower or lower than the minimum drops the area instead.
void EndSelection(GestureState& s) {
    const Point a = s.mousePos;
    const Point b = s.crosshair;
    s.captureArea = {a.x, a.y, b.x, b.y};
    if (std::abs(a.x - b.x) < MIN_SELECTION_SIZE || std::abs(a.y - b.y) < MIN_SELECTION_SIZE) {
        s.selection = kSelectionNone;
        return;
    }
    if (a.x > b.x) s.captureArea = {b.x, s.captureArea.top, a.x, s.captureArea.bottom};
    if (a.y > b.y) s.captureArea = {s.captureArea.left, b.y, s.captureArea.right, a.y};
    s.selection = kSelectionSet;
}

GestureStep ButtonUp(GestureState s) {
    GestureEffects e;
    if (s.gesture == kGestureNone) return {s, e};
    if (s.gesture == kGestureSelect) EndSelection(s);
    s.gesture = kGestureNone;
    e.releaseCapture = true;
    e.focus = true;
    return {s, e};
}

// The capture is gone already, so nothing is released. A drag keeps its offset
// as at a release; a selection without its release is dropped. The keyboard
// focus stays with whoever took the mouse.
GestureStep CaptureLost(GestureState s) {
    if (s.gesture == kGestureSelect) s.selection = kSelectionNone;
    s.gesture = kGestureNone;
    return {s, GestureEffects{}};
}

GestureStep SelectArea(GestureState s) {
    GestureEffects e;
    if (s.gesture != kGestureNone) e.releaseCapture = true;
    s.gesture = kGestureNone;
    s.selection = kSelectionArmed;
    e.frame = GestureFrame::kWhole;
    return {s, e};
}

// A command (Escape, a favorite, the detection) or a resize may have set the
// selection under a gesture that then has no meaning any more.
GestureStep StateChanged(GestureState s) {
    GestureEffects e;
    const bool stale = (s.gesture == kGestureSelect && !Selecting(s.selection)) ||
                       (s.gesture == kGestureDrag && Selecting(s.selection));
    if (stale) {
        s.gesture = kGestureNone;
        e.releaseCapture = true;
    }
    return {s, e};
}
}  // namespace

namespace {
// Calls link(viewer's field, gesture state's field) for each field that the
// gesture state mirrors, so that both directions copy the same list.
template <typename Viewer, typename Gesture, typename Link>
void LinkGestureFields(Viewer& v, Gesture& g, Link link) {
    link(v.viewGesture, g.gesture);
    link(v.selection, g.selection);
    link(v.offsetX, g.offsetX);
    link(v.dragStartX, g.dragStartX);
    link(v.dragStartOffsetX, g.dragStartOffsetX);
    link(v.crosshair, g.crosshair);
    link(v.mousePos, g.mousePos);
    link(v.captureArea, g.captureArea);
}
}  // namespace

GestureState GestureStateOf(const ViewerState& s) {
    GestureState g;
    LinkGestureFields(s, g, [](const auto& viewer, auto& gesture) { gesture = viewer; });
    return g;
}

void StoreGestureState(ViewerState& s, const GestureState& g) {
    LinkGestureFields(s, g, [](auto& viewer, const auto& gesture) { viewer = gesture; });
}

GestureStep StepGesture(const GestureState& s, const GestureInput& input) {
    switch (input.event) {
        case GestureEvent::kButtonDown:
            return ButtonDown(s, input);
        case GestureEvent::kMove:
            return Move(s, input);
        case GestureEvent::kButtonUp:
            return ButtonUp(s);
        case GestureEvent::kCaptureLost:
            return CaptureLost(s);
        case GestureEvent::kSelectArea:
            return SelectArea(s);
        case GestureEvent::kStateChanged:
            return StateChanged(s);
    }
    return {s, GestureEffects{}};
}

bool CaptureTimerRuns(const GestureState& s) {
    return s.gesture != kGestureDrag && !Selecting(s.selection);
}
