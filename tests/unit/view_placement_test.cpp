#include <gtest/gtest.h>

#include <vector>

#include "capture/view_placement.h"

namespace {
PictureLayout Layout(int mode, Point origin, int areaW, int areaH, int w, int h) {
    PictureLayout l;
    l.mode = mode;
    l.origin = origin;
    l.areaWidth = areaW;
    l.areaHeight = areaH;
    l.width = w;
    l.height = h;
    return l;
}

int Centred(int area, int size) {
    return (area - size) / 2;
}

// Which image (0 first, 1 second) the picture placed at `at` shows at monitor
// sub-pixel `c` (0 red, 1 green, 2 blue) of pixel (X, Y), read from the layouts
// the compositor writes: rows bottom-up in mode 7, columns in 80, every
// sub-pixel of a row alternating in 8, a checkerboard from the bottom-left in 9.
int ImageAt(const PictureLayout& l, Point at, int X, int Y, int c) {
    const int x = X - l.origin.x - at.x;
    const int y = l.height - 1 - (Y - l.origin.y - at.y);
    switch (l.mode) {
        case kModeInterlaced:
            return y % 2;
        case kModeColumnInterlace:
            return x % 2;
        case kModeSharpLcd:
            return (3 * x + c) % 2;
        case kModeDlpCheckerboard:
            return (x + y) % 2;
        default:
            return -1;
    }
}

// The eye a passive display gives monitor sub-pixel c of pixel (X, Y): the
// first image is meant for the even ones.
int PanelParity(int mode, int X, int Y, int c) {
    int v = X;
    if (mode == kModeInterlaced) v = Y;
    if (mode == kModeSharpLcd) v = 3 * X + c;
    if (mode == kModeDlpCheckerboard) v = X + Y;
    return ((v % 2) + 2) % 2;
}
}  // namespace

TEST(PicturePlacement, CentredOrOnePixelFurtherToTheMonitorsParity) {
    struct Case {
        int mode;
        Point origin;
        int areaW, areaH, w, h;
        Point expected;
    };
    const Case cases[] = {
        // Other modes: centred whatever the origin, halves truncated toward zero.
        {0, {7, 33}, 800, 400, 600, 300, {100, 50}},
        {3, {-1, -1}, 801, 401, 600, 300, {100, 50}},
        {5, {0, 0}, 600, 300, 603, 305, {-1, -2}},
        // Interlaced: the bottom row (stored row 0, the first image) on an even row.
        {7, {0, 0}, 800, 400, 600, 300, {100, 51}},   // 0 + 50 + 299 is odd
        {7, {0, 1}, 800, 400, 600, 300, {100, 50}},   // 1 + 50 + 299 = 350
        {7, {5, 33}, 800, 400, 600, 301, {100, 49}},  // 33 + 49 + 300 = 382
        {7, {0, -1}, 800, 400, 600, 300, {100, 50}},  // -1 + 50 + 299 = 348
        {7, {0, -2}, 800, 400, 600, 300, {100, 51}},  // -2 + 50 + 299 is odd
        {7, {0, 0}, 600, 300, 600, 303, {0, 0}},      // centred at -1: bottom row 301
        // Column interlace and Sharp LCD: the first column on an even column.
        {80, {0, 0}, 800, 400, 600, 300, {100, 50}},
        {80, {1, 0}, 800, 400, 600, 300, {101, 50}},
        {80, {-1, 5}, 800, 400, 600, 300, {101, 50}},
        {80, {0, 0}, 600, 300, 603, 300, {0, 0}},  // centred at -1
        {80, {0, 0}, 600, 300, 605, 300, {-2, 0}},
        {8, {-3, 7}, 800, 400, 601, 300, {99, 50}},  // -3 + 99 = 96
        {8, {-2, 7}, 800, 400, 601, 300, {100, 50}},
        {8, {-1921, 0}, 1920, 1080, 960, 1080, {481, 0}},
        // Checkerboard: bottom-left cell on an even column + row; only x moves.
        {9, {0, 0}, 800, 400, 600, 300, {101, 50}},  // 100 + 349 is odd
        {9, {0, 1}, 800, 400, 600, 300, {100, 50}},
        {9, {1, 0}, 800, 400, 600, 300, {100, 50}},
        {9, {-1, -1}, 800, 400, 600, 300, {101, 50}},  // 99 + 348 is odd
        // Values outside the modes: centred.
        {10, {1, 1}, 800, 400, 600, 300, {100, 50}},
        {-1, {1, 1}, 800, 400, 600, 300, {100, 50}},
    };
    for (const Case& c : cases) {
        const Point at = PlacePicture(Layout(c.mode, c.origin, c.areaW, c.areaH, c.w, c.h));
        EXPECT_EQ(at.x, c.expected.x)
            << "mode " << c.mode << " origin " << c.origin.x << "," << c.origin.y;
        EXPECT_EQ(at.y, c.expected.y)
            << "mode " << c.mode << " origin " << c.origin.x << "," << c.origin.y;
    }
}

TEST(PicturePlacement, UncomposedPictureAtTheViewsCorner) {
    // The source's whole frame shown for choosing a capture area (or for the
    // detection) must stay one to one with the frame's coordinates: the
    // browser area's size, or a picked window's smaller or larger one.
    struct Size {
        int32_t width, height;
    };
    for (int mode : {0, 3, 7, 8, 9, 80}) {
        for (Size size : {Size{800, 400}, Size{799, 400}, Size{280, 200}, Size{1600, 900}}) {
            PictureLayout l = Layout(mode, {1, 1}, 800, 400, size.width, size.height);
            l.composed = false;
            const Point at = PlacePicture(l);
            EXPECT_EQ(at.x, 0) << mode << " " << size.width << "x" << size.height;
            EXPECT_EQ(at.y, 0) << mode << " " << size.width << "x" << size.height;
        }
    }
}

TEST(PicturePlacement, EveryOriginGivesTheFirstImageTheEvenPixels) {
    // Moving the view pixel by pixel, over negative origins too: every pixel of
    // the picture shows the image its monitor pixel is meant for, and the
    // picture never strays more than one pixel right or down of the centre.
    for (int mode : {7, 8, 9, 80}) {
        for (int ox = -3; ox <= 3; ++ox) {
            for (int oy = -3; oy <= 3; ++oy) {
                for (int w = 6; w <= 9; ++w) {
                    for (int h = 4; h <= 7; ++h) {
                        const PictureLayout l = Layout(mode, {ox, oy}, 13, 10, w, h);
                        const Point at = PlacePicture(l);
                        const int dx = at.x - Centred(13, w);
                        const int dy = at.y - Centred(10, h);
                        ASSERT_TRUE(dx == 0 || dx == 1) << mode << " " << ox << "," << oy;
                        ASSERT_TRUE(dy == 0 || dy == 1) << mode << " " << ox << "," << oy;
                        ASSERT_TRUE(mode == kModeInterlaced ? dx == 0 : dy == 0) << mode;
                        int wrong = 0;
                        for (int y = 0; y < h; ++y) {
                            for (int x = 0; x < w; ++x) {
                                const int X = ox + at.x + x;
                                const int Y = oy + at.y + y;
                                for (int c = 0; c < 3; ++c) {
                                    if (ImageAt(l, at, X, Y, c) != PanelParity(mode, X, Y, c))
                                        ++wrong;
                                }
                            }
                        }
                        ASSERT_EQ(wrong, 0) << "mode " << mode << " origin " << ox << "," << oy
                                            << " size " << w << "x" << h;
                    }
                }
            }
        }
    }
}

TEST(PicturePlacement, HugeSizesDoNotOverflow) {
    const Point at = PlacePicture(Layout(7, {-2147483647 - 1, 2147483647}, 2147483647, 2147483647,
                                         -2147483647 - 1, -2147483647 - 1));
    EXPECT_EQ(at.x, 2147483647);
    EXPECT_EQ(at.y, 2147483646);  // the bottom row, 2147483645, was odd
}

TEST(FullScreenMonitor, NeitherTheMainWindowsNorTheSources) {
    const Rect primary = {0, 0, 1920, 1080};
    const Rect right = {1920, 0, 3840, 1080};
    const Rect below = {0, 1080, 1920, 2160};
    const Rect left = {-1280, 0, 0, 1024};
    const Rect third = {3840, 0, 5760, 1080};
    const Rect laptop = {0, 0, 1366, 768};
    const Rect tv = {1366, -312, 3286, 768};
    const Rect onPrimary = {100, 100, 1100, 900};
    const Rect onPrimarySource = {108, 500, 1092, 892};  // the lower half of the main window
    struct Case {
        const char* name;
        std::vector<Rect> monitors;
        Rect main, source;
        int expected;
    };
    const Case cases[] = {
        {"side by side", {primary, right}, onPrimary, onPrimarySource, 1},
        {"side by side, window on the second",
         {primary, right},
         {2000, 100, 3000, 900},
         {2008, 500, 2992, 892},
         0},
        {"stacked", {primary, below}, onPrimary, onPrimarySource, 1},
        {"stacked, window on the lower",
         {primary, below},
         {10, 1100, 900, 2000},
         {18, 1500, 892, 1992},
         0},
        {"left of the primary", {primary, left}, onPrimary, onPrimarySource, 1},
        {"window left of the primary",
         {primary, left},
         {-1200, 50, -200, 950},
         {-1192, 500, -208, 942},
         0},
        {"different sizes, the TV above the top",
         {laptop, tv},
         {50, 50, 1300, 700},
         {58, 370, 1292, 692},
         1},
        {"one monitor", {primary}, onPrimary, onPrimarySource, -1},
        {"no monitor", {}, onPrimary, onPrimarySource, -1},
        // Most of the window on the second monitor, its browser area reaching
        // into the primary: covering either would hide the page or the window.
        {"window across both",
         {primary, right},
         {1500, 100, 2500, 900},
         {1508, 500, 2492, 892},
         -1},
        {"window across two of three",
         {primary, right, third},
         {1500, 100, 2500, 900},
         {1508, 500, 2492, 892},
         2},
        // A maximised window on the primary only touches the second one's edge.
        {"maximised, edges touching", {primary, right}, primary, {0, 540, 1920, 1080}, 1},
        // Another program's window as the source.
        {"source on a third monitor", {primary, right, third}, onPrimary, {2000, 0, 2800, 600}, 2},
        {"source across the other two",
         {primary, right, third},
         onPrimary,
         {3500, 0, 4200, 600},
         -1},
        {"source on the only other", {primary, right}, onPrimary, {2000, 0, 2800, 600}, -1},
        {"window off every monitor", {primary, right}, {-5000, 0, -4000, 800}, onPrimarySource, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseFullScreenMonitor(c.monitors.data(), static_cast<int>(c.monitors.size()),
                                          c.main, c.source),
                  c.expected)
            << c.name;
    }
}

TEST(FullScreenMonitor, GoneWhenMovedOrResized) {
    const Rect monitors[] = {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}};
    struct Case {
        Rect monitor;
        bool present;
    };
    const Case cases[] = {
        {{-1280, 0, 0, 1024}, true},  {{0, 0, 1920, 1080}, true},
        {{-1280, 0, 0, 1080}, false},                                  // another resolution
        {{-1920, 0, 0, 1024}, false}, {{1920, 0, 3840, 1080}, false},  // unplugged
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasMonitor(monitors, 2, c.monitor), c.present)
            << c.monitor.left << "," << c.monitor.top;
    }
    EXPECT_FALSE(HasMonitor(monitors, 0, monitors[0]));
}
