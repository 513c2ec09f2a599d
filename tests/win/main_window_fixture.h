// A real main frame window in the test process, torn down after each test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "app/main_window_win.h"
#include "state/viewer_state.h"
#include "browser/browser_win.h"

// Pumps the thread's messages for about `ms` milliseconds. Returns true when
// WM_QUIT arrived, with its exit code.
inline bool PumpMessages(DWORD ms, int* quitCode = nullptr) {
    const DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                if (quitCode != nullptr) *quitCode = static_cast<int>(msg.wParam);
                return true;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (GetTickCount() - start >= ms) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

inline void ClearSettings() {
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Nodu\\tarven");
}

inline void SetSetting(const char* name, const char* value) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Nodu\\tarven", 0, nullptr, 0, KEY_WRITE, nullptr,
                    &key, nullptr);
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(lstrlenA(value) + 1));
    RegCloseKey(key);
}

class MainWindowTest : public ::testing::Test {
   protected:
    void SetUp() override {
        static bool registered = RegisterWindowClasses(GetModuleHandleA(nullptr));
        ASSERT_TRUE(registered);
        g_state = ViewerState{};
        g_createBrowserHostHook = nullptr;
        ClearSettings();
    }

    void TearDown() override {
        if (main_ != nullptr && IsWindow(main_)) {
            g_state.closing = 1;
            SendMessageA(main_, WM_CLOSE, 0, 0);
        }
        PumpMessages(200);  // consume the quit message and anything left behind
        g_createBrowserHostHook = nullptr;
        ClearSettings();
    }

    // Creates and shows the main window as the entry point does.
    HWND CreateMain() {
        main_ = CreateMainWindow(GetModuleHandleA(nullptr));
        if (main_ != nullptr) {
            ShowWindow(main_, SW_SHOWNORMAL);
            UpdateWindow(main_);
            g_state.instance = reinterpret_cast<HINSTANCE__*>(GetModuleHandleA(nullptr));
            g_state.mainWindow = reinterpret_cast<HWND__*>(main_);
        }
        return main_;
    }

    HWND main_ = nullptr;
};
