#include <windows.h>

#include <cstring>

#include "state/settings.h"
#include "state/viewer_state.h"

namespace {
const char kSettingsKey[] = "Software\\Nodu\\tarven";
}

void ReadSetting(const char* name, char* buffer) {
    buffer[0] = '\0';
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    DWORD size = kSettingReadLimit;
    const LONG result =
        RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || size == 0 || size > kSettingReadLimit) {
        buffer[0] = '\0';  // absent, or longer than the limit: the caller's default applies
        return;
    }
    // A value stored without its terminator, or a non-string value read as raw
    // bytes, must still end inside the buffer.
    if (buffer[size - 1] != '\0') {
        if (size == kSettingReadLimit) {
            buffer[0] = '\0';
            return;
        }
        buffer[size] = '\0';
    }
}

void WriteSetting(const char* name, const char* text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
}

const char* LoadResString(unsigned id) {
    static char buffers[2][256];
    static int toggle = 1;
    toggle ^= 1;
    char* buffer = buffers[toggle];
    buffer[0] = '\0';
    if (LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffers[0]) <= 0)
        buffer[0] = '\0';
    return buffer;
}
