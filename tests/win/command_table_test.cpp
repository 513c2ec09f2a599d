// The command table against what is built from it or kept beside it: the
// context menu, the resource script's accelerator table and mode menu, and the
// help page's list of keys.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/command_table.h"
#include "app/main_window_win.h"
#include "state/settings.h"
#include "state/viewer_state.h"
#include "resources/resource.h"

namespace {
const CommandDef& Row(int id) {
    const CommandDef* row = FindCommand(kCommandTable, id);
    EXPECT_NE(row, nullptr) << id;
    static const CommandDef none;
    return row != nullptr ? *row : none;
}

// The part of a menu text after its tab, in lower case without spaces, so that
// "Alt+right arrow" and "PageUp" compare with the key names.
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string KeyHint(const std::string& menuText) {
    const size_t tab = menuText.find('\t');
    return tab == std::string::npos ? "" : Squeezed(menuText.substr(tab + 1));
}

std::string MenuText(HMENU menu, UINT position) {
    char text[256] = "";
    GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
    return text;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The key names in the first cells of the help page's "Keys" table. A cell
// lists names separated by " / "; "P0 &hellip; P9" stands for P0, P1, ... P9.
std::multiset<std::string> HelpPageKeys(const std::string& page) {
    std::multiset<std::string> keys;
    const size_t start = page.find("<h2>Keys</h2>");
    const size_t end = page.find("</table>", start);
    if (start == std::string::npos || end == std::string::npos) return keys;
    const std::string section = page.substr(start, end - start);
    const std::string open = "<tr><td>";
    for (size_t at = section.find(open); at != std::string::npos; at = section.find(open, at + 1)) {
        const size_t from = at + open.size();
        const std::string cell = section.substr(from, section.find("</td>", from) - from);
        size_t piece = 0;
        while (piece <= cell.size()) {
            size_t stop = cell.find(" / ", piece);
            if (stop == std::string::npos) stop = cell.size();
            const std::string name = cell.substr(piece, stop - piece);
            const size_t dots = name.find(" &hellip; ");
            if (dots == std::string::npos) {
                keys.insert(name);
            } else {
                const std::string first = name.substr(0, dots);
                const std::string last = name.substr(dots + 10);
                const std::string prefix = first.substr(0, first.size() - 1);
                for (char c = first.back(); c <= last.back(); ++c) keys.insert(prefix + c);
            }
            piece = stop + 3;
        }
    }
    return keys;
}
}  // namespace

TEST(CommandTable, EveryIdOnceEveryKeyOnceEveryRowHandled) {
    std::set<int> ids;
    for (const CommandDef& row : kCommandTable) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(ids.insert(row.id).second);
        // Only the key N has nothing behind it.
        EXPECT_EQ(row.handler == nullptr, row.id == IDM_NOTHING);
        EXPECT_EQ(row.menuTextId != 0, row.menu == MenuPlace::kContext);
    }
    std::set<std::pair<int, int>> keys;
    for (const AcceleratorDef& a : TableAccelerators(kCommandTable)) {
        EXPECT_TRUE(keys.insert({a.virtualKey, a.modifiers}).second)
            << a.virtualKey << " " << a.modifiers;
    }
}

TEST(ContextMenu, ItemsAndCheckMarks) {
    const int order[] = {3001, 3016, 3023, 3022, 3025, 3014, 3013, 3004, 3003, 3005, 3012,
                         3011, 3015, 3020, 3027, 3026, 3040, 3041, 3007, 3006, 3008};
    const std::vector<const CommandDef*> items = MenuRows(kCommandTable, MenuPlace::kContext);
    ASSERT_EQ(items.size(), sizeof order / sizeof order[0]);
    for (size_t i = 0; i < sizeof order / sizeof order[0]; ++i) {
        EXPECT_EQ(items[i]->id, order[i]) << i;
    }
    ViewerState s;
    s.stereoMode = 80;  // the column interlace checks no mode item
    for (int id = 1000; id <= 1009; ++id) EXPECT_FALSE(IsMenuItemChecked(s, Row(id)));
    s.stereoMode = 7;
    EXPECT_TRUE(IsMenuItemChecked(s, Row(1007)));
    EXPECT_FALSE(IsMenuItemChecked(s, Row(1006)));
    s.swapEyes = 1;
    s.doubleHeight = 1;
    EXPECT_TRUE(IsMenuItemChecked(s, Row(IDM_SWAP)));
    EXPECT_FALSE(IsMenuItemChecked(s, Row(IDM_DOUBLE_WIDTH)));
    EXPECT_TRUE(IsMenuItemChecked(s, Row(IDM_DOUBLE_HEIGHT)));
    EXPECT_FALSE(IsMenuItemChecked(s, Row(IDM_CLOSE)));
    EXPECT_FALSE(IsMenuItemChecked(s, Row(IDM_FULL_SCREEN)));
    s.fullScreen = 1;
    EXPECT_TRUE(IsMenuItemChecked(s, Row(IDM_FULL_SCREEN)));
}

TEST(Accelerators, FortySevenDistinctKeys) {
    std::set<std::pair<int, int>> keys;
    for (const AcceleratorDef& a : TableAccelerators(kCommandTable))
        keys.insert({a.virtualKey, a.modifiers});
    EXPECT_EQ(keys.size(), 47u);
}

// Every item of the built menu is a row of the table, in the table's order,
// with the row's text, check mark and key.
TEST(ContextMenu, BuiltFromTheTable) {
    const std::vector<const CommandDef*> stereo = MenuRows(kCommandTable, MenuPlace::kStereo);
    const std::vector<const CommandDef*> items = MenuRows(kCommandTable, MenuPlace::kContext);
    // Each toggle's check mark on its own, then all of them at once.
    std::vector<ViewerState> states(5);
    states[1].swapEyes = 1;
    states[1].stereoMode = 2;
    states[2].doubleWidth = 1;
    states[2].stereoMode = 9;
    states[3].doubleHeight = 1;
    states[3].stereoMode = 80;
    states[4].fullScreen = 1;
    // The state holds the detection's reference image, so it moves rather than copies.
    for (ViewerState& state : states) {
        g_state = std::move(state);
        HMENU menu = BuildContextMenu();
        ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(1 + items.size()));
        HMENU modes = GetSubMenu(menu, 0);
        ASSERT_EQ(GetMenuItemCount(modes), static_cast<int>(stereo.size()));
        for (size_t i = 0; i < stereo.size(); ++i) {
            SCOPED_TRACE(stereo[i]->id);
            const UINT at = static_cast<UINT>(i);
            EXPECT_EQ(GetMenuItemID(modes, static_cast<int>(at)), static_cast<UINT>(stereo[i]->id));
            EXPECT_EQ(KeyHint(MenuText(modes, at)), Squeezed(KeyName(stereo[i]->keys[0])));
            EXPECT_EQ((GetMenuState(modes, at, MF_BYPOSITION) & MF_CHECKED) != 0,
                      IsMenuItemChecked(g_state, *stereo[i]));
        }
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items[i]->id);
            const UINT at = static_cast<UINT>(i + 1);
            EXPECT_EQ(GetMenuItemID(menu, static_cast<int>(at)), static_cast<UINT>(items[i]->id));
            const std::string text = MenuText(menu, at);
            EXPECT_EQ(text, LoadResString(static_cast<unsigned>(items[i]->menuTextId)));
            EXPECT_EQ(KeyHint(text), Squeezed(KeyName(items[i]->keys[0])));
            EXPECT_EQ((GetMenuState(menu, at, MF_BYPOSITION) & MF_CHECKED) != 0,
                      IsMenuItemChecked(g_state, *items[i]));
        }
        DestroyMenu(menu);
    }
    g_state = ViewerState{};
}

TEST(HelpPage, ListsEveryKeyOfTheTableOnce) {
    const std::string page =
        ReadFile(std::string(TARVEN_SOURCE_DIR) + "/web/eng/tarven/tarvenhelp.html");
    ASSERT_FALSE(page.empty());
    std::multiset<std::string> wanted;
    for (const AcceleratorDef& a : TableAccelerators(kCommandTable)) {
        wanted.insert(KeyName({a.virtualKey, a.modifiers}));
    }
    EXPECT_EQ(HelpPageKeys(page), wanted);
}
