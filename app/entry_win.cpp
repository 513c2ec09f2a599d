// tarven.exe: start-up and the message loop.
#include <windows.h>

#include "app/main_window_win.h"
#include "state/viewer_state.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    if (!RegisterWindowClasses(instance)) return 1;
    HWND mainWindow = CreateMainWindow(instance);
    if (mainWindow == nullptr) return 1;
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    g_state.instance = reinterpret_cast<HINSTANCE__*>(instance);
    g_state.mainWindow = reinterpret_cast<HWND__*>(mainWindow);
    HACCEL accelerators = LoadAcceleratorsA(instance, "TARVEN");
    return RunMessageLoop(mainWindow, accelerators);
}
