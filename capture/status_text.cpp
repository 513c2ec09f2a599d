#include "capture/status_text.h"

#include <cstdint>
#include <cstdio>

#include "capture/capture_source.h"

void FormatStatusText(const ViewerState& s, const char* statusFormat, const char* detectFormat,
                      const char* modeName, char* out, size_t size) {
    if (size == 0) return;
    out[0] = '\0';
    // The formats are the program's own string-table texts.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    if (s.autoDetect != 0) {
        const Rect& a = s.detection.detectedArea;
        std::snprintf(out, size, detectFormat, a.left, a.top,
                      static_cast<int32_t>(static_cast<int64_t>(a.right) - a.left),
                      static_cast<int32_t>(static_cast<int64_t>(a.bottom) - a.top));
    } else {
        std::snprintf(out, size, statusFormat, StatusAddress(s), s.offsetX, s.offsetY, modeName,
                      s.zoomPercent, s.swapEyes);
    }
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

unsigned CaptureTimerPeriod(int captureFps) {
    if (captureFps < 1) captureFps = 1;
    return 1000u / static_cast<unsigned>(captureFps);
}
