#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "app/startup.h"

TEST(StartupSettings, StereoModeAndFrequencyFromStoredText) {
    struct Case {
        const char* text;
        int mode;
        int fps;
    };
    const Case cases[] = {
        {"", 3, 20},
        {"0", 0, 1},
        {"-5", -5, 1},
        {"abc", 0, 1},
        {"75", 75, 60},
        {"80", 80, 60},
        {"  7x", 7, 7},
        {"+12", 12, 12},
        {"60", 60, 60},
        {"1", 1, 1},
        {"99999999999999", 2147483647, 60},
        {"-99999999999999", -2147483647 - 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StereoModeFromSetting(c.text), c.mode) << c.text;
        EXPECT_EQ(CaptureFpsFromSetting(c.text), c.fps) << c.text;
    }
}

TEST(StartupSettings, FavoritesPathBesideTheProgram) {
    struct Case {
        std::string exe;
        std::string expected;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tarven\\tarven.exe", "C:\\Program Files\\Tarven\\fvtarven.txt"},
        {"tarven.exe", "fvtarven.txt"},
        {"C:\\tarven.exe", "C:\\fvtarven.txt"},
        // 0x95 0x5C is one double-byte character whose trail byte is a backslash.
        {"C:\\a\x95\\b.exe", "C:\\fvtarven.txt"},
        {"C:\\a\x95\\\\b.exe", "C:\\a\x95\\\\fvtarven.txt"},
        // A lead byte at the very end has no trail byte to skip.
        {"C:\\x\\\x95", "C:\\x\\fvtarven.txt"},
    };
    for (const Case& c : cases) {
        char out[260];
        ASSERT_EQ(BuildFavoritesPath(c.exe.c_str(), out, sizeof out), 1) << c.exe;
        EXPECT_EQ(std::string(out), c.expected);
    }
}

TEST(StartupSettings, FavoritesPathTooDeepGivesNoFavorites) {
    // 247 bytes of directory plus "fvtarven.txt" and the terminator need 260.
    std::string dir = "C:\\" + std::string(243, 'd') + "\\";
    ASSERT_EQ(dir.size(), 247u);
    char out[260];
    EXPECT_EQ(BuildFavoritesPath((dir + "t.exe").c_str(), out, sizeof out), 1);
    EXPECT_EQ(std::string(out), dir + "fvtarven.txt");

    dir.insert(3, "e");
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(BuildFavoritesPath((dir + "t.exe").c_str(), out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(BuildFavoritesPath("", out, sizeof out),
              0);  // the path did not fit the system's buffer
    EXPECT_STREQ(out, "");
}

TEST(BrowserEmulation, ValueNamedAfterTheProgramFile) {
    struct Case {
        std::string exe;
        int named;
        std::string name;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Tarven\\tarven.exe", 1, "tarven.exe"},
        {"Z:\\home\\u\\viewer-renamed.EXE", 1, "viewer-renamed.EXE"},
        {"tarven.exe", 1, "tarven.exe"},
        // The trail byte 0x5C of a double-byte character is no separator.
        {"C:\\a\\\x95\\b.exe", 1, "\x95\\b.exe"},
        {"C:\\dir\\", 0, ""},
        {"", 0, ""},
        // 31 bytes fit the 32-byte buffer below, 32 do not: no cut name.
        {"C:\\" + std::string(31, 'n'), 1, std::string(31, 'n')},
        {"C:\\" + std::string(32, 'n'), 0, ""},
    };
    for (const Case& c : cases) {
        char out[32];
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(BrowserEmulationValueName(c.exe.c_str(), out, sizeof out), c.named) << c.exe;
        EXPECT_EQ(std::string(out), c.name) << c.exe;
    }
    char none[1] = {'x'};
    EXPECT_EQ(BrowserEmulationValueName(nullptr, none, sizeof none), 0);
    EXPECT_EQ(none[0], '\0');
}

TEST(BrowserEmulation, WritesOnlyAMissingValue) {
    struct Case {
        std::optional<uint32_t> existing;
        bool write;
    };
    const Case cases[] = {
        {std::nullopt, true}, {11001u, false}, {11000u, false},      {10000u, false},
        {7000u, false},       {0u, false},     {0xFFFFFFFFu, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShouldWriteBrowserEmulation(c.existing), c.write)
            << (c.existing ? std::to_string(*c.existing) : "none");
    }
}

TEST(Layout, HalvesTheClientArea) {
    ViewerState s;
    const Layout layout = ApplyResize(s, 801, 601);
    EXPECT_EQ(layout.view, (Rect{0, 0, 801, 300}));
    EXPECT_EQ(layout.browser, (Rect{0, 300, 801, 300}));
    EXPECT_EQ(s.browserArea, (Rect{0, 0, 800, 300}));
    EXPECT_EQ(s.eraseNext, 1);
}

TEST(Layout, OffsetsRescaleAndSelectionResets) {
    struct Case {
        int offsetX, offsetY, viewWidth, selection, keep, width;
        int wantX, wantY, wantSelection, wantZoom, wantKeep;
    };
    const Case cases[] = {
        {-7, 3, 1000, 0, 0, 500, -3, 1, 0, 50, 0},  // rescaled, truncated toward zero
        {-7, 3, 100, 0, 0, 500, -7, 3, 0, 50, 0},   // viewWidth of 100 or less: unchanged
        {-7, 3, 101, 0, 0, 500, -34, 14, 0, 50, 0},
        {0, 0, 1000, 0, 0, 500, 0, 0, 0, 50, 0},
        {-7, 3, 1000, 1, 0, 500, 0, 0, 0, 100, 0},  // a capture area resets the picture
        {-7, 3, 1000, 3, 0, 500, 0, 0, 0, 100, 0},
        {-7, 3, 1000, 1, 1, 500, -7, 3, 1, 50, 0},  // restored by a favorite: kept once
        {2000000000, -2000000000, 101, 0, 0, 1000, 2147483647, -2147483647 - 1, 0, 50, 0},
    };
    for (const Case& c : cases) {
        ViewerState s;
        s.offsetX = c.offsetX;
        s.offsetY = c.offsetY;
        s.viewWidth = c.viewWidth;
        s.selection = c.selection;
        s.keepOffsets = c.keep;
        s.zoomPercent = 50;
        ApplyResize(s, c.width, 400);
        EXPECT_EQ(s.offsetX, c.wantX) << c.offsetX << " " << c.viewWidth;
        EXPECT_EQ(s.offsetY, c.wantY);
        EXPECT_EQ(s.selection, c.wantSelection);
        EXPECT_EQ(s.zoomPercent, c.wantZoom);
        EXPECT_EQ(s.keepOffsets, c.wantKeep);
    }
}

TEST(Layout, KeepOffsetsWaitsForTheNextResize) {
    ViewerState s;
    s.keepOffsets = 1;
    s.selection = 1;
    s.offsetX = 5;
    ApplyResize(s, 640, 480);
    EXPECT_EQ(s.keepOffsets, 0);
    EXPECT_EQ(s.selection, 1);
    ApplyResize(s, 640, 480);
    EXPECT_EQ(s.selection, 0);
    EXPECT_EQ(s.offsetX, 0);
}
