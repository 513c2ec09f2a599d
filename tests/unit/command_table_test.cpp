// The table functions on a small table of their own; the program's table is
// tested against its resources under Wine (tests/win/command_table_test.cpp).
#include <gtest/gtest.h>

#include "app/command_table.h"

namespace {
void Handle(HWND__*, int) {}

const CommandDef kRows[] = {
    {10, {{'0'}, {kVkNumpad0}}, MenuPlace::kStereo, 0, {&ViewerState::stereoMode, 0}, Handle},
    {11, {{'1'}, {kVkNumpad0 + 1}}, MenuPlace::kStereo, 0, {&ViewerState::stereoMode, 1}, Handle},
    {20, {{'X'}}, MenuPlace::kContext, 4007, {&ViewerState::swapEyes, 1}, Handle},
    {21, {}, MenuPlace::kContext, 4016, {}, Handle},
    {30, {{kVkLeft, kAccelAlt}}, MenuPlace::kNone, 0, {}, nullptr},
};
const CommandTable kTable = {kRows, 5};
}  // namespace

TEST(CommandTable, FindsRowsByIdOnly) {
    for (const CommandDef& row : kRows) EXPECT_EQ(FindCommand(kTable, row.id), &row);
    for (int id : {0, 12, 22, 3002, -1}) EXPECT_EQ(FindCommand(kTable, id), nullptr) << id;
    EXPECT_EQ(FindCommand(CommandTable{}, 10), nullptr);
}

TEST(CommandTable, MenusInTableOrder) {
    const std::vector<const CommandDef*> stereo = MenuRows(kTable, MenuPlace::kStereo);
    ASSERT_EQ(stereo.size(), 2u);
    EXPECT_EQ(stereo[0]->id, 10);
    EXPECT_EQ(stereo[1]->id, 11);
    const std::vector<const CommandDef*> context = MenuRows(kTable, MenuPlace::kContext);
    ASSERT_EQ(context.size(), 2u);
    EXPECT_EQ(context[0]->id, 20);
    EXPECT_EQ(context[1]->id, 21);
    EXPECT_EQ(MenuRows(kTable, MenuPlace::kNone).size(), 1u);
}

TEST(CommandTable, CheckMarksFollowTheirField) {
    struct Case {
        int stereoMode, swapEyes;
        bool row10, row11, row20, row21;
    };
    const Case cases[] = {
        {0, 0, true, false, false, false},
        {1, 1, false, true, true, false},
        {80, 2, false, false, false, false},  // only the exact value checks
    };
    for (const Case& c : cases) {
        ViewerState s;
        s.stereoMode = c.stereoMode;
        s.swapEyes = c.swapEyes;
        EXPECT_EQ(IsMenuItemChecked(s, kRows[0]), c.row10);
        EXPECT_EQ(IsMenuItemChecked(s, kRows[1]), c.row11);
        EXPECT_EQ(IsMenuItemChecked(s, kRows[2]), c.row20);
        EXPECT_EQ(IsMenuItemChecked(s, kRows[3]), c.row21);
    }
}

TEST(CommandTable, AcceleratorsInRowOrderSkippingMissingKeys) {
    const std::vector<AcceleratorDef> keys = TableAccelerators(kTable);
    const AcceleratorDef want[] = {
        {'0', 0, 10}, {kVkNumpad0, 0, 10},      {'1', 0, 11}, {kVkNumpad0 + 1, 0, 11},
        {'X', 0, 20}, {kVkLeft, kAccelAlt, 30},
    };
    ASSERT_EQ(keys.size(), sizeof want / sizeof want[0]);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].virtualKey, want[i].virtualKey) << i;
        EXPECT_EQ(keys[i].modifiers, want[i].modifiers) << i;
        EXPECT_EQ(keys[i].commandId, want[i].commandId) << i;
    }
}

TEST(CommandTable, KeyNames) {
    struct Case {
        CommandKey key;
        const char* name;
    };
    const Case cases[] = {
        {{}, ""},
        {{'0'}, "0"},
        {{'9'}, "9"},
        {{'A'}, "A"},
        {{'Z'}, "Z"},
        {{kVkNumpad0}, "Keypad 0"},
        {{kVkNumpad0 + 9}, "Keypad 9"},
        {{kVkLeft}, "Left arrow"},
        {{kVkRight}, "Right arrow"},
        {{kVkUp}, "Up arrow"},
        {{kVkDown}, "Down arrow"},
        {{kVkPrior}, "Page Up"},
        {{kVkNext}, "Page Down"},
        {{kVkEscape}, "Escape"},
        {{kVkF1}, "F1"},
        {{kVkF1 + 10}, "F11"},
        {{kVkF24}, "F24"},
        {{'C', kAccelCtrl}, "Ctrl+C"},
        {{kVkLeft, kAccelAlt}, "Alt+Left arrow"},
        {{'S', kAccelCtrl | kAccelShift}, "Ctrl+Shift+S"},
        {{0x2D}, "key 45"},  // a key the table does not use yet still gets a name
    };
    for (const Case& c : cases) EXPECT_EQ(KeyName(c.key), c.name) << c.key.virtualKey;
}
