#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "capture/status_text.h"

namespace {
const char kStatus[] = "%s (dx=%d,dy=%d,%s,zoom=%d,rev=%d)";
const char kDetect[] = "Auto capture area detect(x0=%d, y0=%d, width=%d, height=%d)";
}  // namespace

TEST(StatusText, FollowsTheState) {
    ViewerState s;
    std::strcpy(s.currentUrl, "http://127.0.0.1/x.html");
    s.offsetX = -3;
    s.offsetY = 2;
    s.zoomPercent = 90;
    s.swapEyes = 1;
    char out[kStatusTextSize];
    FormatStatusText(s, kStatus, kDetect, "Color Anaglyph", out, sizeof out);
    EXPECT_STREQ(out, "http://127.0.0.1/x.html (dx=-3,dy=2,Color Anaglyph,zoom=90,rev=1)");

    s.autoDetect = 1;
    s.detection.detectedArea = {40, 30, 640, 430};
    FormatStatusText(s, kStatus, kDetect, "", out, sizeof out);
    EXPECT_STREQ(out, "Auto capture area detect(x0=40, y0=30, width=600, height=400)");
    s.detection.detectedArea = {1000, 500, 0, 0};  // the empty start value
    FormatStatusText(s, kStatus, kDetect, "", out, sizeof out);
    EXPECT_STREQ(out, "Auto capture area detect(x0=1000, y0=500, width=-1000, height=-500)");
}

TEST(StatusText, LongAddressStaysInTheBuffer) {
    ViewerState s;
    std::memset(s.currentUrl, 'a', sizeof s.currentUrl - 1);
    char out[kStatusTextSize + 8];
    std::memset(out, '#', sizeof out);
    FormatStatusText(s, kStatus, kDetect, "Mirror", out, kStatusTextSize);
    EXPECT_EQ(std::strlen(out), kStatusTextSize - 1);
    EXPECT_EQ(out[kStatusTextSize], '#');  // nothing written past the buffer
}

TEST(StatusText, TimerPeriod) {
    const int fps[] = {20, 60, 7, 1, 0, -5, 1000};
    const unsigned period[] = {50, 16, 142, 1000, 1000, 1000, 1};
    for (size_t i = 0; i < sizeof fps / sizeof fps[0]; ++i)
        EXPECT_EQ(CaptureTimerPeriod(fps[i]), period[i]);
}
