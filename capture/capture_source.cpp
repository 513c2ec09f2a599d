#include "capture/capture_source.h"

#include <cstdio>

#include "base/text.h"

void SetCaptureSource(ViewerState& s, HWND__* window) {
    s.sourceWindow = window;
    s.sourceArea = Rect{};
    s.sourceMinimised = 0;
    s.sourceTitle[0] = '\0';
    s.selection = kSelectionNone;
    if (s.autoDetect == 1) s.autoDetect = 0;
    s.eraseNext = 1;
}

void ApplySourceReading(ViewerState& s, const SourceWindowReading& reading) {
    if (s.sourceWindow == nullptr) return;
    if (!reading.exists) {
        SetCaptureSource(s, nullptr);
        return;
    }
    const int32_t minimised = reading.minimised ? 1 : 0;
    Rect area;
    if (!reading.minimised && reading.clientWidth > 0 && reading.clientHeight > 0) {
        area = Rect{0, 0, reading.clientWidth, reading.clientHeight};
        s.sourceOrigin = reading.clientOrigin;
    }
    // A new size leaves parts of the old picture around the new one.
    if (minimised != s.sourceMinimised || !(area == s.sourceArea)) s.eraseNext = 1;
    s.sourceMinimised = minimised;
    s.sourceArea = area;
}

Rect WholeSourceArea(const ViewerState& s) {
    return s.sourceWindow != nullptr ? s.sourceArea : s.browserArea;
}

Rect InsideSource(const ViewerState& s, const Rect& area) {
    const Rect whole = WholeSourceArea(s);
    const Rect cut = {area.left > whole.left ? area.left : whole.left,
                      area.top > whole.top ? area.top : whole.top,
                      area.right < whole.right ? area.right : whole.right,
                      area.bottom < whole.bottom ? area.bottom : whole.bottom};
    if (cut.right <= cut.left || cut.bottom <= cut.top) return Rect{};
    return cut;
}

Rect SourceScreenRect(const ViewerState& s) {
    const Rect area = WholeSourceArea(s);
    return Rect{s.sourceOrigin.x, s.sourceOrigin.y, s.sourceOrigin.x + RectWidth(area),
                s.sourceOrigin.y + RectHeight(area)};
}

SourceKeyAction SourceKeyActionFor(const ViewerState& s) {
    if (s.picking == 1) return SourceKeyAction::kCancelPick;
    if (s.sourceWindow != nullptr) return SourceKeyAction::kReturnToBrowser;
    return SourceKeyAction::kArmPick;
}

PickVerdict JudgePick(bool windowFound, bool isDesktop, uint32_t windowProcess,
                      uint32_t viewerProcess) {
    if (!windowFound || isDesktop) return PickVerdict::kNothing;
    if (windowProcess == viewerProcess) return PickVerdict::kRefuseViewer;
    return PickVerdict::kAccept;
}

void FormatSourceName(const char* title, bool minimised, const char* minimisedFormat,
                      const char* untitled, char* out, size_t size) {
    if (size == 0) return;
    const char* name = (title != nullptr && title[0] != '\0') ? title : untitled;
    if (!minimised) {
        CopyText(out, size, name);
        return;
    }
    out[0] = '\0';
    // The format is the program's own string-table text.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#endif
    std::snprintf(out, size, minimisedFormat, name);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

const char* StatusAddress(const ViewerState& s) {
    return s.sourceWindow != nullptr ? s.sourceTitle : s.currentUrl;
}
