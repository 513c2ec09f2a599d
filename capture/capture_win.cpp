#include <windows.h>

#include <cstdint>
#include <utility>

#include "capture/capture.h"
#include "capture/capture_source_win.h"

DibOwner CaptureBrowserArea(DibOwner previous, int forDisplay) {
    RefreshCaptureSource();
    const Rect area = CaptureRect(g_state, forDisplay);
    const int64_t width64 = int64_t{area.right} - area.left;
    const int64_t height64 = int64_t{area.bottom} - area.top;
    const Point origin = g_state.sourceOrigin;
    previous.reset();  // two frames at a time are enough

    DibOwner frame;
    // A restored area of absurd size yields no frame rather than a wrapped one.
    if (width64 > 0 && height64 >= 0 && width64 <= 65535 && height64 <= 65535) {
        frame.reset(CreateDibImage(static_cast<int32_t>(width64), static_cast<int32_t>(height64)));
    }
    if (frame != nullptr) {
        const int width = static_cast<int>(width64);
        const int height = static_cast<int>(height64);
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        void* sectionBits = nullptr;
        const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(frame.get());
        HBITMAP section = CreateDIBSection(screen, info, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
        HGDIOBJ old = SelectObject(memory, section);
        // Virtual-screen coordinates: a source on a monitor left of or above the
        // primary one has a negative origin, which the screen context takes as is.
        BitBlt(memory, 0, 0, width, height, screen, origin.x + area.left, origin.y + area.top,
               SRCCOPY);
        SelectObject(memory, old);
        GetDIBits(memory, section, 0, static_cast<UINT>(height), GetDibBits(frame.get()),
                  reinterpret_cast<BITMAPINFO*>(frame.get()), DIB_RGB_COLORS);
        ReleaseDC(nullptr, screen);
        DeleteDC(memory);
        DeleteObject(section);
    }
    return DispatchFrame(std::move(frame), forDisplay);
}
