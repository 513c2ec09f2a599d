#include "app/startup.h"

#include <cstdint>
#include <cstring>

#include "base/text.h"

namespace {
int32_t Saturate(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}
}  // namespace

int StereoModeFromSetting(const char* text) {
    if (text == nullptr || text[0] == '\0') return 3;
    return ParseDecimal(text);
}

int CaptureFpsFromSetting(const char* text) {
    int fps = (text == nullptr || text[0] == '\0') ? 20 : ParseDecimal(text);
    if (fps > 60) fps = 60;
    if (fps < 1) fps = 1;
    return fps;
}

size_t FolderPartLength(const char* path) {
    size_t keep = 0;
    for (size_t i = 0; path[i] != '\0'; ++i) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c >= 0x80) {
            if (path[i + 1] == '\0') break;
            ++i;  // the trail byte may equal '\\' and is not a separator
        } else if (c == '\\') {
            keep = i + 1;
        }
    }
    return keep;
}

int BuildFavoritesPath(const char* exePath, char* out, size_t size) {
    static const char kFileName[] = "fvtarven.txt";
    if (size == 0) return 0;
    out[0] = '\0';
    // No program path (it did not fit the system's buffer): no favorites, rather
    // than a file in whatever the current directory is.
    if (exePath == nullptr || exePath[0] == '\0') return 0;
    const size_t keep = FolderPartLength(exePath);
    if (keep + sizeof(kFileName) > size) return 0;
    std::memcpy(out, exePath, keep);
    std::memcpy(out + keep, kFileName, sizeof(kFileName));
    return 1;
}

int BrowserEmulationValueName(const char* exePath, char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = '\0';
    if (exePath == nullptr) return 0;
    const char* name = exePath + FolderPartLength(exePath);
    // A cut name would name some other program's value: none rather than that.
    if (name[0] == '\0' || CopyText(out, size, name) == 0) {
        out[0] = '\0';
        return 0;
    }
    return 1;
}

bool ShouldWriteBrowserEmulation(const std::optional<uint32_t>& existing) {
    return !existing.has_value();
}

Layout SplitClientArea(int clientWidth, int clientHeight) {
    const int half = clientHeight / 2;
    Layout layout;
    layout.view = {0, 0, clientWidth, half};
    layout.browser = {0, half, clientWidth, half};
    return layout;
}

Layout ApplyResize(ViewerState& s, int clientWidth, int clientHeight) {
    const Layout layout = SplitClientArea(clientWidth, clientHeight);
    s.eraseNext = 1;
    s.browserArea = {0, 0, clientWidth & ~1, layout.browser.bottom};

    if (s.keepOffsets) {
        s.keepOffsets = 0;
        return layout;
    }
    if ((s.offsetX != 0 || s.offsetY != 0) && s.viewWidth > 100) {
        // 64-bit so that a restored huge offset cannot overflow; the quotient
        // truncates toward zero as the signed 32-bit arithmetic would.
        s.offsetX = Saturate(int64_t{clientWidth} * s.offsetX / s.viewWidth);
        s.offsetY = Saturate(int64_t{clientWidth} * s.offsetY / s.viewWidth);
    }
    if (s.selection > 0) {
        s.selection = kSelectionNone;
        s.offsetX = 0;
        s.offsetY = 0;
        s.zoomPercent = 100;
    }
    return layout;
}
