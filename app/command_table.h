// The shape of the command table: one row per command with its id, its keys,
// its place and text in the context menu, the state that checks its item and
// the function that runs it. The rows themselves are in commands_win.cpp, next
// to their handlers; the resource script's accelerator table and menu, the
// context menu and the help page's key list are tested against them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "state/viewer_state.h"

// Virtual-key codes, spelled out so that the portable code needs no windows.h.
constexpr int kVkPrior = 0x21, kVkNext = 0x22, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
              kVkDown = 0x28, kVkEscape = 0x1B, kVkNumpad0 = 0x60, kVkF1 = 0x70, kVkF24 = 0x87;

constexpr int kAccelCtrl = 1;
constexpr int kAccelAlt = 2;
constexpr int kAccelShift = 4;

// One accelerator key: a virtual-key code (0: no key) and the modifiers it needs.
struct CommandKey {
    int virtualKey = 0;
    int modifiers = 0;
};

enum class MenuPlace {
    kNone,     // reached by keys, the wheel or other windows only
    kStereo,   // an item of the "Stereo" submenu (its text is in the "TARVEN" menu resource)
    kContext,  // an item of the context menu, in the table's order, text from the string table
};

// The item is checked while `field` holds `value`; no field: never checked.
struct MenuCheck {
    int32_t ViewerState::*field = nullptr;
    int32_t value = 1;
};

// HWND__* is the main frame window's HWND.
using CommandHandler = void (*)(HWND__* mainWindow, int commandId);

struct CommandDef {
    int id = 0;
    CommandKey keys[2] = {};
    MenuPlace menu = MenuPlace::kNone;
    int menuTextId = 0;  // string table id of a context menu item's text
    MenuCheck checkedBy = {};
    CommandHandler handler = nullptr;  // none: the id deliberately does nothing
};

struct CommandTable {
    const CommandDef* rows = nullptr;
    size_t count = 0;
    const CommandDef* begin() const { return rows; }
    const CommandDef* end() const { return rows + count; }
};

// The program's table (commands_win.cpp).
extern const CommandTable kCommandTable;

// The row of `id`, or null for ids without a command.
const CommandDef* FindCommand(const CommandTable& table, int id);
bool IsMenuItemChecked(const ViewerState& s, const CommandDef& command);
// The rows of one menu, in table order.
std::vector<const CommandDef*> MenuRows(const CommandTable& table, MenuPlace place);

// Every key of the table, in row order and, within a row, in key order.
struct AcceleratorDef {
    int virtualKey;
    int modifiers;
    int commandId;
};
std::vector<AcceleratorDef> TableAccelerators(const CommandTable& table);

// The key as the help page and the menu texts name it: "X", "Ctrl+C",
// "Alt+Left arrow", "Page Up", "Keypad 5", "F11", "Escape"; "" for no key.
std::string KeyName(const CommandKey& key);
