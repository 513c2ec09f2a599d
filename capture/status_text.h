// The status line that the view writes into the main window's title.
#pragma once

#include <cstddef>

#include "state/viewer_state.h"

constexpr size_t kStatusTextSize = 256;

// In detection mode `detectFormat` with the detected area's left, top, width and
// height; otherwise `statusFormat` with the address, offsets, mode name, zoom and
// swap flag. The formats come from the string table. A long address is cut so
// that the text always fits `size` bytes with its terminator.
void FormatStatusText(const ViewerState& s, const char* statusFormat, const char* detectFormat,
                      const char* modeName, char* out, size_t size);

// The capture timer's period for a frequency; never divides by zero.
unsigned CaptureTimerPeriod(int captureFps);
