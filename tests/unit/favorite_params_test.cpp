#include "favorites/favorite_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "favorites/favorites_file.h"

namespace {

// The 18 stored values of a state, in the order of the text.
struct Stored {
    int32_t v[kFavoriteParameterFields];
};

Stored StoredOf(const ViewerState& s, const Rect& window) {
    return {{1, s.offsetX, s.offsetY, s.stereoMode, s.zoomPercent, s.doubleWidth, s.swapEyes,
             s.captureFps, window.left, window.right, window.top, window.bottom, s.selection,
             s.captureArea.left, s.captureArea.right, s.captureArea.top, s.captureArea.bottom,
             s.doubleHeight}};
}

std::string TextOf(const Stored& stored) {
    std::string text;
    for (int i = 0; i < kFavoriteParameterFields; ++i) {
        if (i > 0) text += ',';
        text += std::to_string(stored.v[i]);
    }
    return text;
}

// A state whose every restorable field differs from what the tests apply.
ViewerState Base() {
    ViewerState s;
    s.offsetX = 11;
    s.offsetY = 12;
    s.stereoMode = 4;
    s.zoomPercent = 77;
    s.doubleWidth = 0;
    s.swapEyes = 0;
    s.captureFps = 25;
    s.selection = 0;
    s.captureArea = {1, 2, 3, 4};
    s.doubleHeight = 0;
    return s;
}

void ExpectSameDisplay(const ViewerState& got, const ViewerState& want, const std::string& what) {
    EXPECT_EQ(got.offsetX, want.offsetX) << what;
    EXPECT_EQ(got.offsetY, want.offsetY) << what;
    EXPECT_EQ(got.stereoMode, want.stereoMode) << what;
    EXPECT_EQ(got.zoomPercent, want.zoomPercent) << what;
    EXPECT_EQ(got.doubleWidth, want.doubleWidth) << what;
    EXPECT_EQ(got.swapEyes, want.swapEyes) << what;
    EXPECT_EQ(got.captureFps, want.captureFps) << what;
    EXPECT_EQ(got.selection, want.selection) << what;
    EXPECT_TRUE(got.captureArea == want.captureArea) << what;
    EXPECT_EQ(got.doubleHeight, want.doubleHeight) << what;
    EXPECT_EQ(got.keepOffsets, want.keepOffsets) << what;
}

TEST(FavoriteParamsTest, FormatWritesTheFieldsInOrder) {
    ViewerState s;
    s.offsetX = 5;
    s.offsetY = -3;
    s.stereoMode = 80;
    s.zoomPercent = 150;
    s.doubleWidth = 1;
    s.swapEyes = 0;
    s.captureFps = 20;
    s.selection = 1;
    s.captureArea = {3, 7, 403, 207};  // left, top, right, bottom
    s.doubleHeight = 0;
    FormatFavoriteParameters(s, Rect{10, 20, 810, 620});
    EXPECT_STREQ(s.favoriteParams, "1,5,-3,80,150,1,0,20,10,810,20,620,1,3,403,7,207,0");
}

TEST(FavoriteParamsTest, FormatOfExtremeValuesFitsItsBuffer) {
    ViewerState s;
    s.offsetX = s.offsetY = s.stereoMode = s.zoomPercent = s.doubleWidth = s.swapEyes =
        s.captureFps = s.selection = s.doubleHeight = INT32_MIN;
    s.captureArea = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    FormatFavoriteParameters(s, Rect{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN});
    EXPECT_EQ(std::strlen(s.favoriteParams), 1u + 17u * 12u);
    EXPECT_EQ(std::string(s.favoriteParams).substr(0, 14), "1,-2147483648,");
}

// Format then apply gives the state back, for random states in range.
TEST(FavoriteParamsTest, RoundTripRestoresEveryField) {
    std::mt19937 rng(7001);
    auto in = [&rng](int32_t low, int32_t high) {
        return low + static_cast<int32_t>(rng() % static_cast<uint32_t>(high - low + 1));
    };
    const int32_t modes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 80};
    for (int round = 0; round < 500; ++round) {
        ViewerState s;
        s.offsetX = in(-kFavoriteCoordinateLimit, kFavoriteCoordinateLimit);
        s.offsetY = in(-kFavoriteCoordinateLimit, kFavoriteCoordinateLimit);
        s.stereoMode = modes[rng() % 11];
        s.zoomPercent = in(1, kFavoriteMaxZoom);
        s.doubleWidth = in(0, 1);
        s.swapEyes = in(0, 1);
        s.captureFps = in(1, kFavoriteMaxFps);
        s.selection = in(0, 1);
        s.captureArea.left = in(-2000, 2000);
        s.captureArea.top = in(-2000, 2000);
        s.captureArea.right = s.captureArea.left + in(1, 3000);
        s.captureArea.bottom = s.captureArea.top + in(1, 3000);
        s.doubleHeight = in(0, 1);
        Rect window;
        window.left = in(-3000, 3000);
        window.top = in(-3000, 3000);
        window.right = window.left + in(1, 4000);
        window.bottom = window.top + in(1, 4000);
        FormatFavoriteParameters(s, window);

        ViewerState restored = Base();
        Rect moved;
        ASSERT_TRUE(ApplyFavoriteParameters(restored, s.favoriteParams, &moved))
            << s.favoriteParams;
        s.keepOffsets = 1;
        ExpectSameDisplay(restored, s, s.favoriteParams);
        EXPECT_TRUE(moved == window) << s.favoriteParams;
    }
}

// The parameters travel through the favorites file, line end and all.
TEST(FavoriteParamsTest, RoundTripThroughTheFavoritesFile) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("tarven_params_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
    const std::string path = (dir / "fvtarven.txt").string();

    ViewerState s = Base();
    s.offsetX = -40;
    s.stereoMode = 7;
    s.selection = 1;
    s.captureArea = {10, 20, 330, 260};
    s.doubleHeight = 1;
    const Rect window{100, 50, 900, 650};
    FormatFavoriteParameters(s, window);
    ASSERT_EQ(AppendFavorite(path.c_str(), "Pair", "http://a/p", s.favoriteParams),
              FavoriteFileResult::kWritten);

    char address[256];
    char params[kFavoriteFieldSize] = {};
    ASSERT_EQ(ReadFavoriteEntry(path.c_str(), 0, address, sizeof address, params), 1);
    ViewerState restored;
    Rect moved;
    EXPECT_TRUE(ApplyFavoriteParameters(restored, params, &moved));
    s.keepOffsets = 1;
    ExpectSameDisplay(restored, s, params);
    EXPECT_TRUE(moved == window);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

TEST(FavoriteParamsTest, ShortOrForeignTextsApplyWhatTheyHold) {
    struct Case {
        const char* text;
        int32_t offsetX, offsetY, stereoMode;
    };
    const ViewerState base = Base();
    const Case cases[] = {
        {"1,5,-3", 5, -3, base.stereoMode},
        {"1,,5,,,-3,", 5, -3, base.stereoMode},
        {" 1, 7 ,x", 7, 0, base.stereoMode},
        {"1,5,-3,2\n", 5, -3, 2},
        {"1,5", 5, base.offsetY, base.stereoMode},
        {"1", base.offsetX, base.offsetY, base.stereoMode},
        {"1\n", base.offsetX, base.offsetY, base.stereoMode},
        {"", base.offsetX, base.offsetY, base.stereoMode},
        {"\n", base.offsetX, base.offsetY, base.stereoMode},
        {"2,5,-3", base.offsetX, base.offsetY, base.stereoMode},
        {",1,5,-3", base.offsetX, base.offsetY, base.stereoMode},
        {"x1,5,-3", base.offsetX, base.offsetY, base.stereoMode},
        {"-1,5,-3", base.offsetX, base.offsetY, base.stereoMode},
        {"10,5,-3", base.offsetX, base.offsetY, base.stereoMode},
    };
    for (const Case& c : cases) {
        ViewerState s = Base();
        Rect moved{-1, -1, -1, -1};
        EXPECT_FALSE(ApplyFavoriteParameters(s, c.text, &moved)) << c.text;
        ViewerState want = Base();
        want.offsetX = c.offsetX;
        want.offsetY = c.offsetY;
        want.stereoMode = c.stereoMode;
        ExpectSameDisplay(s, want, c.text);
        EXPECT_TRUE((moved == Rect{-1, -1, -1, -1})) << c.text;
    }
    ViewerState s = Base();
    EXPECT_FALSE(ApplyFavoriteParameters(s, nullptr, nullptr));
    ExpectSameDisplay(s, Base(), "null text");
}

// One field of a complete, valid text replaced; what reaches the state.
TEST(FavoriteParamsTest, ValuesAreBroughtIntoRange) {
    const Stored valid = {{1, 5, -3, 2, 150, 0, 0, 20, 10, 810, 20, 620, 1, 3, 403, 7, 207, 0}};
    struct Case {
        const char* what;
        int field;
        const char* value;
        int32_t ViewerState::*member;  // null: check the capture area or selection below
        int32_t expected;
    };
    const Case cases[] = {
        {"offset x huge", 1, "99999999999999", &ViewerState::offsetX, 65535},
        {"offset x below", 1, "-70000", &ViewerState::offsetX, -65535},
        {"offset y huge negative", 2, "-99999999999999", &ViewerState::offsetY, -65535},
        {"offset y at limit", 2, "65535", &ViewerState::offsetY, 65535},
        {"mode 9", 3, "9", &ViewerState::stereoMode, 9},
        {"mode 80", 3, "80", &ViewerState::stereoMode, 80},
        {"mode 10 keeps the mode", 3, "10", &ViewerState::stereoMode, 4},
        {"mode 12 keeps the mode", 3, "12", &ViewerState::stereoMode, 4},
        {"mode -1 keeps the mode", 3, "-1", &ViewerState::stereoMode, 4},
        {"mode huge keeps the mode", 3, "4294967376", &ViewerState::stereoMode, 4},
        {"zoom 0", 4, "0", &ViewerState::zoomPercent, 1},
        {"zoom negative", 4, "-50", &ViewerState::zoomPercent, 1},
        {"zoom 1", 4, "1", &ViewerState::zoomPercent, 1},
        {"zoom at the bound", 4, "1000", &ViewerState::zoomPercent, 1000},
        {"zoom huge", 4, "2147483647", &ViewerState::zoomPercent, 1000},
        {"double width 2", 5, "2", &ViewerState::doubleWidth, 1},
        {"double width -1", 5, "-1", &ViewerState::doubleWidth, 1},
        {"swap 7", 6, "7", &ViewerState::swapEyes, 1},
        {"swap no digits", 6, "x", &ViewerState::swapEyes, 0},
        {"fps 0", 7, "0", &ViewerState::captureFps, 1},
        {"fps negative", 7, "-5", &ViewerState::captureFps, 1},
        {"fps 60", 7, "60", &ViewerState::captureFps, 60},
        {"fps 1000", 7, "1000", &ViewerState::captureFps, 1000},
        {"fps huge", 7, "100000", &ViewerState::captureFps, 1000},
        {"selection 0", 12, "0", &ViewerState::selection, 0},
        {"selection 2 arms nothing", 12, "2", &ViewerState::selection, 0},
        {"selection 3 arms nothing", 12, "3", &ViewerState::selection, 0},
        {"selection -1", 12, "-1", &ViewerState::selection, 0},
        {"reversed area", 14, "2", &ViewerState::selection, 0},
        {"empty area", 16, "7", &ViewerState::selection, 0},
        {"area too wide", 13, "-65535", &ViewerState::selection, 0},
        {"area at the widest", 13, "-65132", &ViewerState::selection, 1},
        {"double height 5", 17, "5", &ViewerState::doubleHeight, 1},
    };
    for (const Case& c : cases) {
        std::string text;
        for (int i = 0; i < kFavoriteParameterFields; ++i) {
            if (i > 0) text += ',';
            text += i == c.field ? c.value : std::to_string(valid.v[i]);
        }
        ViewerState s = Base();
        Rect moved;
        EXPECT_TRUE(ApplyFavoriteParameters(s, text.c_str(), &moved)) << c.what;
        EXPECT_EQ(s.*c.member, c.expected) << c.what;
        EXPECT_EQ(s.keepOffsets, 1) << c.what;
    }
}

TEST(FavoriteParamsTest, CaptureAreaEdgesAreBounded) {
    ViewerState s = Base();
    Rect moved;
    EXPECT_TRUE(ApplyFavoriteParameters(
        s, "1,0,0,0,100,0,0,20,0,100,0,100,1,-99999999999,99999999999,70000,-70000,0", &moved));
    EXPECT_TRUE((s.captureArea == Rect{-65535, 65535, 65535, -65535}));
    EXPECT_EQ(s.selection, 0);
}

TEST(FavoriteParamsTest, SelectionIsCheckedAgainstTheAreaItEndsWith) {
    // The text stops inside the capture area: the area it leaves is reversed.
    ViewerState s = Base();
    s.captureArea = {0, 0, 100, 100};
    EXPECT_FALSE(ApplyFavoriteParameters(s, "1,0,0,0,100,0,0,20,0,100,0,100,1,500", nullptr));
    EXPECT_EQ(s.captureArea.left, 500);
    EXPECT_EQ(s.selection, 0);
    // Selection 1 alone keeps the area already set when it is usable.
    s = Base();
    s.captureArea = {0, 0, 100, 100};
    EXPECT_FALSE(ApplyFavoriteParameters(s, "1,0,0,0,100,0,0,20,0,100,0,100,1", nullptr));
    EXPECT_EQ(s.selection, 1);
    // A text that stops before the selection leaves a selection being made alone.
    s = Base();
    s.selection = kSelectionArmed;
    s.captureArea = {};
    EXPECT_FALSE(ApplyFavoriteParameters(s, "1,4,4", nullptr));
    EXPECT_EQ(s.selection, kSelectionArmed);
}

TEST(FavoriteParamsTest, WindowRectangleMustHaveASize) {
    struct Case {
        const char* what;
        int32_t left, right, top, bottom;
        bool moves;
        Rect expected;  // left, top, right, bottom
    };
    const Case cases[] = {
        {"ordinary", 10, 810, 20, 620, true, {10, 20, 810, 620}},
        {"left of the screen", -1920, -100, -5, 400, true, {-1920, -5, -100, 400}},
        {"zero width", 10, 10, 20, 620, false, {}},
        {"reversed height", 10, 810, 620, 20, false, {}},
        {"full range", INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, true, {-65535, -65535, 0, 0}},
        {"far away", 2000000, 2000800, 0, 600, true, {65535, 0, 66335, 600}},
    };
    for (const Case& c : cases) {
        ViewerState s = Base();
        Stored stored = StoredOf(s, {});
        stored.v[8] = c.left;
        stored.v[9] = c.right;
        stored.v[10] = c.top;
        stored.v[11] = c.bottom;
        stored.v[4] = 300;
        Rect moved{-1, -1, -1, -1};
        EXPECT_EQ(ApplyFavoriteParameters(s, TextOf(stored).c_str(), &moved), c.moves) << c.what;
        EXPECT_EQ(s.zoomPercent, 300) << c.what;
        EXPECT_EQ(s.keepOffsets, c.moves ? 1 : 0) << c.what;
        const Rect want = c.moves ? c.expected : Rect{-1, -1, -1, -1};
        EXPECT_TRUE(moved == want) << c.what << ": " << moved.left << "," << moved.top << ","
                                   << moved.right << "," << moved.bottom;
    }
    ViewerState s = Base();
    EXPECT_TRUE(
        ApplyFavoriteParameters(s, "1,0,0,0,100,0,0,20,0,100,0,100,0,0,0,0,0,0,99,99", nullptr));
    EXPECT_EQ(s.keepOffsets, 1);
}

// Random texts with huge numbers, stray characters and odd commas: whatever
// arrives lies in range.
TEST(FavoriteParamsTest, RandomTextsLeaveTheStateInRange) {
    std::mt19937 rng(99);
    const char* pieces[] = {"1", ",",  ",,", "-",  "+", "99999999999", "-2147483648", " ",
                            "x", "\n", "0",  "80", "2", "65536",       "\t7"};
    for (int round = 0; round < 2000; ++round) {
        std::string text = rng() % 8 == 0 ? "" : "1,";
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) text += pieces[rng() % (sizeof pieces / sizeof *pieces)];
        ViewerState s = Base();
        Rect moved;
        const bool moves = ApplyFavoriteParameters(s, text.c_str(), &moved);
        EXPECT_LE(std::abs(s.offsetX), kFavoriteCoordinateLimit) << text;
        EXPECT_LE(std::abs(s.offsetY), kFavoriteCoordinateLimit) << text;
        EXPECT_TRUE((s.stereoMode >= 0 && s.stereoMode <= 9) || s.stereoMode == 80) << text;
        EXPECT_TRUE(s.zoomPercent >= 1 && s.zoomPercent <= kFavoriteMaxZoom) << text;
        EXPECT_TRUE(s.captureFps >= 1 && s.captureFps <= kFavoriteMaxFps) << text;
        EXPECT_TRUE(s.selection == 0 || s.selection == 1) << text;
        if (s.selection == 1) {
            EXPECT_LT(s.captureArea.left, s.captureArea.right) << text;
            EXPECT_LT(s.captureArea.top, s.captureArea.bottom) << text;
        }
        for (int32_t flag : {s.swapEyes, s.doubleWidth, s.doubleHeight}) {
            EXPECT_TRUE(flag == 0 || flag == 1) << text;
        }
        if (moves) {
            EXPECT_GT(RectWidth(moved), 0) << text;
            EXPECT_GT(RectHeight(moved), 0) << text;
            EXPECT_LE(RectWidth(moved), kFavoriteCoordinateLimit) << text;
            EXPECT_LE(std::abs(moved.left), kFavoriteCoordinateLimit) << text;
        }
        EXPECT_EQ(s.keepOffsets, moves ? 1 : 0) << text;
    }
}

}  // namespace
