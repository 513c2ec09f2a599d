// The parameter text of a favorite, as a hand-edited file may hold it: any
// text leaves every restored value in its range, and what the viewer writes
// reads back as written.
#include <cstddef>
#include <cstdint>
#include <string>

#include "state/viewer_state.h"
#include "favorites/favorite_params.h"
#include "fuzz_files.h"

namespace {

bool InRange(const ViewerState& s) {
    const auto coordinate = [](int32_t v) {
        return v >= -kFavoriteCoordinateLimit && v <= kFavoriteCoordinateLimit;
    };
    const bool mode = (s.stereoMode >= 0 && s.stereoMode <= 9) || s.stereoMode == 80;
    const bool flags = (s.swapEyes | s.doubleWidth | s.doubleHeight) <= 1 && s.swapEyes >= 0 &&
                       s.doubleWidth >= 0 && s.doubleHeight >= 0;
    const bool area = s.selection == kSelectionNone ||
                      (s.selection == kSelectionSet && RectWidth(s.captureArea) > 0 &&
                       RectHeight(s.captureArea) > 0);
    return mode && flags && area && coordinate(s.offsetX) && coordinate(s.offsetY) &&
           s.zoomPercent >= 1 && s.zoomPercent <= kFavoriteMaxZoom && s.captureFps >= 1 &&
           s.captureFps <= kFavoriteMaxFps && coordinate(s.captureArea.left) &&
           coordinate(s.captureArea.right) && coordinate(s.captureArea.top) &&
           coordinate(s.captureArea.bottom);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    ViewerState s;
    Rect window{1, 2, 3, 4};
    const bool moved = ApplyFavoriteParameters(s, text.c_str(), &window);
    fuzz::Check(InRange(s), "restored values in range");
    if (moved) {
        fuzz::Check(RectWidth(window) >= 1 && RectWidth(window) <= kFavoriteCoordinateLimit &&
                        RectHeight(window) >= 1 && RectHeight(window) <= kFavoriteCoordinateLimit,
                    "the window has a bounded size");
        fuzz::Check(s.keepOffsets == 1, "a move keeps the offsets");
    }

    // What the viewer writes of that state reads back as the same state.
    FormatFavoriteParameters(s, window);
    ViewerState again;
    Rect windowAgain;
    const bool movedAgain = ApplyFavoriteParameters(again, s.favoriteParams, &windowAgain);
    fuzz::Check(again.offsetX == s.offsetX && again.offsetY == s.offsetY &&
                    again.stereoMode == s.stereoMode && again.zoomPercent == s.zoomPercent &&
                    again.doubleWidth == s.doubleWidth && again.doubleHeight == s.doubleHeight &&
                    again.swapEyes == s.swapEyes && again.captureFps == s.captureFps &&
                    again.selection == s.selection && again.captureArea == s.captureArea,
                "the written text restores the state");
    fuzz::Check(movedAgain == (RectWidth(window) > 0 && RectHeight(window) > 0),
                "the written window comes back when it has a size");
    return 0;
}
