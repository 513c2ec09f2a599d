// Linked into tarven-soak.exe only, beside the program's own entry point: once
// a second it appends the process's own counters to the file named by the
// environment variable TARVEN_SOAK_REPORT. Under Wine GetGuiResources answers
// 0 and another process cannot see these numbers, so the process reports them
// itself; the soak test reads the file.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstring>

#include "base/dib_alloc.h"

namespace {

char g_reportPath[MAX_PATH] = "";
DWORD g_startTicks = 0;

// How far the GDI handle table is in use: the highest slot among a batch of
// fresh objects. Freed slots are reused first, so a batch larger than the free
// list reaches the top of the table, which only climbs while objects pile up.
unsigned GdiHighWater() {
    HPEN probes[64];
    unsigned highest = 0;
    for (HPEN& probe : probes) {
        probe = CreatePen(PS_SOLID, 0, RGB(1, 2, 3));
        const unsigned slot = static_cast<unsigned>(reinterpret_cast<ULONG_PTR>(probe) & 0xFFFF);
        if (slot > highest) highest = slot;
    }
    for (HPEN probe : probes) DeleteObject(probe);
    return highest;
}

// The view's capture ticks (its timer 1), counted as the message loop takes
// them: the frames the program actually made.
long g_frames = 0;

LRESULT CALLBACK CountFrames(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && msg->message == WM_TIMER && msg->wParam == 1) {
        char cls[16] = "";
        GetClassNameA(msg->hwnd, cls, sizeof cls);
        if (std::strcmp(cls, "TARVENVIEW") == 0) ++g_frames;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// A thread timer of the program's own message loop: the counters are read
// between two messages, never in the middle of a frame.
void CALLBACK Report(HWND, UINT, UINT_PTR, DWORD) {
    PROCESS_MEMORY_COUNTERS_EX memory = {};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                         sizeof memory);
    std::FILE* f = std::fopen(g_reportPath, "a");
    if (f == nullptr) return;
    std::fprintf(
        f, "ms=%lu frames=%ld gdi=%lu user=%lu gdislot=%u blocks=%ld private=%llu working=%llu\n",
        GetTickCount() - g_startTicks, g_frames,
        GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
        GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), GdiHighWater(), LiveDibBlocks(),
        static_cast<unsigned long long>(memory.PrivateUsage),
        static_cast<unsigned long long>(memory.WorkingSetSize));
    std::fclose(f);
}

struct StartReporting {
    StartReporting() {
        const DWORD length = GetEnvironmentVariableA("TARVEN_SOAK_REPORT", g_reportPath, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        g_startTicks = GetTickCount();
        SetTimer(nullptr, 0, 1000, Report);
        SetWindowsHookExA(WH_GETMESSAGE, CountFrames, nullptr, GetCurrentThreadId());
    }
} g_startReporting;

}  // namespace
