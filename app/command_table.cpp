#include "app/command_table.h"

const CommandDef* FindCommand(const CommandTable& table, int id) {
    for (const CommandDef& row : table) {
        if (row.id == id) return &row;
    }
    return nullptr;
}

bool IsMenuItemChecked(const ViewerState& s, const CommandDef& command) {
    const MenuCheck& check = command.checkedBy;
    return check.field != nullptr && s.*check.field == check.value;
}

std::vector<const CommandDef*> MenuRows(const CommandTable& table, MenuPlace place) {
    std::vector<const CommandDef*> rows;
    for (const CommandDef& row : table) {
        if (row.menu == place) rows.push_back(&row);
    }
    return rows;
}

std::vector<AcceleratorDef> TableAccelerators(const CommandTable& table) {
    std::vector<AcceleratorDef> keys;
    for (const CommandDef& row : table) {
        for (const CommandKey& key : row.keys) {
            if (key.virtualKey != 0) keys.push_back({key.virtualKey, key.modifiers, row.id});
        }
    }
    return keys;
}

namespace {
std::string BareKeyName(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9)
        return "Keypad " + std::to_string(vk - kVkNumpad0);
    if (vk >= kVkF1 && vk <= kVkF24) return "F" + std::to_string(vk - kVkF1 + 1);
    switch (vk) {
        case kVkPrior:
            return "Page Up";
        case kVkNext:
            return "Page Down";
        case kVkLeft:
            return "Left arrow";
        case kVkRight:
            return "Right arrow";
        case kVkUp:
            return "Up arrow";
        case kVkDown:
            return "Down arrow";
        case kVkEscape:
            return "Escape";
        default:
            return "key " + std::to_string(vk);
    }
}
}  // namespace

std::string KeyName(const CommandKey& key) {
    if (key.virtualKey == 0) return "";
    std::string name;
    if (key.modifiers & kAccelCtrl) name += "Ctrl+";
    if (key.modifiers & kAccelAlt) name += "Alt+";
    if (key.modifiers & kAccelShift) name += "Shift+";
    return name + BareKeyName(key.virtualKey);
}
