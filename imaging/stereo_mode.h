// The stereo display modes the compositor knows.
#pragma once

#include <cstdint>

// 0..9 are the menu modes (command 1000 + mode); 80 is the column interlace.
// Any other value composes a black picture.
enum : int32_t {
    kModeSideBySide = 0,
    kModeMirror = 1,
    kModeAnaglyph = 2,
    kModeColorAnaglyph = 3,
    kModeHalfColorAnaglyph = 4,
    kModeDuboisAnaglyph = 5,
    kModeYellowBlueAnaglyph = 6,
    kModeInterlaced = 7,
    kModeSharpLcd = 8,
    kModeDlpCheckerboard = 9,
    kModeColumnInterlace = 80,
};
