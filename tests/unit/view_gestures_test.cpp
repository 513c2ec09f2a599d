// The view's gestures as sequences of its messages, with the commands and the
// resize that can come between them, run through the same steps as the view
// window takes them: state in, step, state and effects out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "app/startup.h"
#include "detect/detect.h"
#include "capture/view_gestures.h"

namespace {
enum class Msg {
    kDown,    // WM_LBUTTONDOWN at (x, y)
    kMove,    // WM_MOUSEMOVE
    kUp,      // WM_LBUTTONUP
    kLost,    // WM_CAPTURECHANGED: another window took the mouse
    kT,       // key T: WM_VIEW_SELECTAREA, then the state check after the command
    kEscape,  // key Escape: command 3024, then the state check
    kResize,  // the main window resized, then the state check
};

struct Step {
    Msg msg;
    int x = 0;
    int y = 0;
};

// What the view window would hold after the messages: the state, whether it
// has the mouse capture, and what it did.
struct ViewRun {
    ViewerState state;
    bool holdsCapture = false;
    int liveFrames = 0;
    int wholeFrames = 0;
    int focusCount = 0;
    std::vector<Point> crosshairs;
};

void Feed(ViewRun& run, GestureEvent event, Point at = {}) {
    GestureInput input;
    input.event = event;
    input.at = at;
    input.awaitingSeed = run.state.autoDetect == 1 && run.state.detection.detectPhase == 1;
    const GestureStep step = StepGesture(GestureStateOf(run.state), input);
    StoreGestureState(run.state, step.state);
    const GestureEffects& e = step.effects;
    if (e.seed) SeedClick(run.state.detection, run.state.autoDetect, e.seedAt.x, e.seedAt.y);
    if (e.takeCapture) run.holdsCapture = true;
    if (e.releaseCapture) run.holdsCapture = false;
    for (int i = 0; i < e.crosshairCount; ++i) run.crosshairs.push_back(e.crosshairs[i]);
    if (e.frame == GestureFrame::kLive) ++run.liveFrames;
    if (e.frame == GestureFrame::kWhole) ++run.wholeFrames;
    if (e.focus) ++run.focusCount;
}

void Play(ViewRun& run, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        const Point at = {s.x, s.y};
        switch (s.msg) {
            case Msg::kDown:
                Feed(run, GestureEvent::kButtonDown, at);
                break;
            case Msg::kMove:
                Feed(run, GestureEvent::kMove, at);
                break;
            case Msg::kUp:
                Feed(run, GestureEvent::kButtonUp, at);
                break;
            case Msg::kLost:
                run.holdsCapture = false;
                Feed(run, GestureEvent::kCaptureLost);
                break;
            case Msg::kT:
                Feed(run, GestureEvent::kSelectArea);
                Feed(run, GestureEvent::kStateChanged);
                break;
            case Msg::kEscape:
                ResetView(run.state);
                Feed(run, GestureEvent::kStateChanged);
                break;
            case Msg::kResize:
                ApplyResize(run.state, 800, 600);
                Feed(run, GestureEvent::kStateChanged);
                break;
        }
    }
}

ViewerState StartState(int offsetX) {
    ViewerState s;
    s.browserArea = {0, 0, 640, 240};
    s.offsetX = offsetX;
    return s;
}
}  // namespace

TEST(ViewGestures, MessageSequences) {
    using M = Msg;
    struct Case {
        const char* name;
        int offsetX;  // at the start
        std::vector<Step> steps;
        int gesture;
        int selection;
        int wantOffsetX;
        bool timerRuns;
        bool holdsCapture;
    };
    const Case cases[] = {
        {"nothing yet", 0, {}, kGestureNone, kSelectionNone, 0, true, false},
        {"drag under way",
         0,
         {{M::kDown, 100, 50}, {M::kMove, 90, 55}},
         kGestureDrag,
         kSelectionNone,
         -10,
         false,
         true},
        {"drag released",
         0,
         {{M::kDown, 100, 50}, {M::kMove, 130, 50}, {M::kUp, 130, 50}},
         kGestureNone,
         kSelectionNone,
         30,
         true,
         false},
        {"drag from an offset",
         5,
         {{M::kDown, 10, 0}, {M::kMove, 15, 9}, {M::kUp, 15, 9}},
         kGestureNone,
         kSelectionNone,
         10,
         true,
         false},
        {"drag loses the capture",
         0,
         {{M::kDown, 100, 50}, {M::kMove, 120, 50}, {M::kLost}},
         kGestureNone,
         kSelectionNone,
         20,
         true,
         false},
        {"moves after a lost drag",
         0,
         {{M::kDown, 100, 50}, {M::kMove, 120, 50}, {M::kLost}, {M::kMove, 200, 50}},
         kGestureNone,
         kSelectionNone,
         20,
         true,
         false},
        {"second press while dragging",
         0,
         {{M::kDown, 100, 0}, {M::kDown, 200, 0}, {M::kMove, 110, 0}},
         kGestureDrag,
         kSelectionNone,
         10,
         false,
         true},
        {"release without a press",
         3,
         {{M::kUp, 100, 50}},
         kGestureNone,
         kSelectionNone,
         3,
         true,
         false},
        {"Escape while dragging",
         0,
         {{M::kDown, 100, 0}, {M::kMove, 120, 0}, {M::kEscape}, {M::kMove, 130, 0}},
         kGestureDrag,
         kSelectionNone,
         30,
         false,
         true},
        {"T", 0, {{M::kT}}, kGestureNone, kSelectionArmed, 0, false, false},
        {"T then Escape", 0, {{M::kT}, {M::kEscape}}, kGestureNone, kSelectionNone, 0, true, false},
        {"T, a crosshair, then Escape",
         0,
         {{M::kT}, {M::kMove, 5, 5}, {M::kEscape}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"T then a resize",
         0,
         {{M::kT}, {M::kResize}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"selection under way",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 150, 90}},
         kGestureSelect,
         kSelectionArmed,
         0,
         false,
         true},
        {"selection released",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 300, 200}, {M::kUp, 300, 200}},
         kGestureNone,
         kSelectionSet,
         0,
         true,
         false},
        {"narrow selection dropped",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 109, 300}, {M::kUp, 109, 300}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"selection loses the capture",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 300, 200}, {M::kLost}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"Escape while selecting",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 300, 200}, {M::kEscape}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"resize while selecting",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 300, 200}, {M::kResize}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"T while dragging",
         0,
         {{M::kDown, 100, 50}, {M::kMove, 120, 50}, {M::kT}},
         kGestureNone,
         kSelectionArmed,
         20,
         false,
         false},
        {"T while selecting",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 300, 200}, {M::kT}},
         kGestureNone,
         kSelectionArmed,
         0,
         false,
         false},
        {"a release after a lost selection",
         0,
         {{M::kT}, {M::kDown, 100, 50}, {M::kMove, 300, 200}, {M::kLost}, {M::kUp, 300, 200}},
         kGestureNone,
         kSelectionNone,
         0,
         true,
         false},
        {"press after a selection drags",
         0,
         {{M::kT},
          {M::kDown, 100, 50},
          {M::kMove, 300, 200},
          {M::kUp, 300, 200},
          {M::kDown, 10, 10}},
         kGestureDrag,
         kSelectionSet,
         0,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewRun run;
        run.state = StartState(c.offsetX);
        Play(run, c.steps);
        EXPECT_EQ(run.state.viewGesture, c.gesture);
        EXPECT_EQ(run.state.selection, c.selection);
        EXPECT_EQ(run.state.offsetX, c.wantOffsetX);
        EXPECT_EQ(CaptureTimerRuns(GestureStateOf(run.state)), c.timerRuns);
        EXPECT_EQ(run.holdsCapture, c.holdsCapture);
    }
}

TEST(ViewGestures, SelectionCornersAndCrosshairs) {
    struct Case {
        Point press, release;
        Rect area;
    };
    const Case cases[] = {
        {{100, 50}, {300, 200}, {100, 50, 300, 200}}, {{300, 200}, {100, 50}, {100, 50, 300, 200}},
        {{300, 50}, {100, 200}, {100, 50, 300, 200}}, {{100, 200}, {300, 50}, {100, 50, 300, 200}},
        {{-20, -5}, {20, 5}, {-20, -5, 20, 5}},  // exactly the minimum extents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.press.x << "," << c.press.y << " to " << c.release.x
                                        << "," << c.release.y);
        ViewRun run;
        run.state = StartState(0);
        Play(run, {{Msg::kT},
                   {Msg::kMove, c.press.x, c.press.y},
                   {Msg::kDown, c.press.x, c.press.y},
                   {Msg::kMove, c.release.x, c.release.y},
                   {Msg::kUp, c.release.x, c.release.y}});
        EXPECT_EQ(run.state.selection, kSelectionSet);
        EXPECT_EQ(run.state.captureArea, c.area);
        EXPECT_EQ(run.wholeFrames, 1);  // the still image of the whole area, at T
        EXPECT_EQ(run.focusCount, 1);
        // The crosshair drawn before the press goes at the press; the first move
        // draws the fixed corner there again and the moving one at the pointer.
        const std::vector<Point> want = {c.press, c.press, c.press, c.release};
        ASSERT_EQ(run.crosshairs.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(run.crosshairs[i].x, want[i].x) << i;
            EXPECT_EQ(run.crosshairs[i].y, want[i].y) << i;
        }
    }
}

TEST(ViewGestures, CrosshairFollowsThePointerBeforeThePress) {
    ViewRun run;
    run.state = StartState(0);
    Play(run, {{Msg::kT}, {Msg::kMove, 5, 6}, {Msg::kMove, 7, 8}, {Msg::kMove, 9, 10}});
    EXPECT_EQ(run.state.selection, kSelectionCrosshair);
    const std::vector<Point> want = {{5, 6}, {5, 6}, {7, 8}, {7, 8}, {9, 10}};
    ASSERT_EQ(run.crosshairs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(run.crosshairs[i].x, want[i].x) << i;
        EXPECT_EQ(run.crosshairs[i].y, want[i].y) << i;
    }
    // Without a selection moves draw nothing.
    ViewRun plain;
    plain.state = StartState(0);
    Play(plain, {{Msg::kMove, 5, 6}, {Msg::kMove, 7, 8}});
    EXPECT_TRUE(plain.crosshairs.empty());
}

TEST(ViewGestures, DragRepaintsEveryMoveAndTakesTheFocusAtTheRelease) {
    ViewRun run;
    run.state = StartState(0);
    run.state.offsetY = 4;
    Play(run,
         {{Msg::kDown, 100, 50}, {Msg::kMove, 101, 0}, {Msg::kMove, 90, 500}, {Msg::kUp, 90, 500}});
    EXPECT_EQ(run.liveFrames, 2);
    EXPECT_EQ(run.focusCount, 1);
    EXPECT_EQ(run.state.offsetX, -10);
    EXPECT_EQ(run.state.offsetY, 4);  // the drag is horizontal only
    // A lost capture ends the drag without taking the focus from the new holder.
    ViewRun lost;
    lost.state = StartState(0);
    Play(lost, {{Msg::kDown, 100, 50}, {Msg::kLost}});
    EXPECT_EQ(lost.focusCount, 0);
}

TEST(ViewGestures, DragSaturatesAtTheLimits) {
    struct Case {
        int32_t from;
        int dx;
        int32_t want;
    };
    const Case cases[] = {
        {INT32_MAX - 5, 30, INT32_MAX},
        {INT32_MIN + 5, -30, INT32_MIN},
        {INT32_MAX, -30, INT32_MAX - 30},
    };
    for (const Case& c : cases) {
        ViewRun run;
        run.state = StartState(c.from);
        Play(run, {{Msg::kDown, 0, 0}, {Msg::kMove, c.dx, 0}});
        EXPECT_EQ(run.state.offsetX, c.want) << c.from << " " << c.dx;
    }
}

TEST(ViewGestures, ClickSeedsTheDetectionOnlyWhileItWaits) {
    struct Case {
        int autoDetect, detectPhase;
        Point click;
        bool seeded;
        Point seed;
    };
    const Case cases[] = {
        {1, 1, {250, 180}, true, {250, 180}},
        {1, 1, {-1, -2}, true, {65535, 65534}},  // read as unsigned 16-bit
        {1, 0, {250, 180}, false, {}},
        {0, 1, {250, 180}, false, {}},  // detection left on phase 1 by a command
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.autoDetect << " " << c.detectPhase);
        ViewRun run;
        run.state = StartState(0);
        run.state.autoDetect = c.autoDetect;
        run.state.detection.detectPhase = c.detectPhase;
        Play(run, {{Msg::kDown, c.click.x, c.click.y}});
        EXPECT_EQ(run.state.viewGesture, c.seeded ? kGestureNone : kGestureDrag);
        EXPECT_EQ(run.holdsCapture, !c.seeded);
        if (c.seeded) {
            EXPECT_EQ(run.state.detection.detectPhase, 0);
            EXPECT_EQ(run.state.detection.detectSeed.x, c.seed.x);
            EXPECT_EQ(run.state.detection.detectSeed.y, c.seed.y);
        }
    }
}
