// Rectangles and points in pixels: capture, browser and detected areas, seeds
// and mouse positions.
#pragma once

#include <cstdint>

// Left, top, right, bottom; width = right - left, height = bottom - top.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

inline int32_t RectWidth(const Rect& r) {
    return r.right - r.left;
}
inline int32_t RectHeight(const Rect& r) {
    return r.bottom - r.top;
}
inline bool operator==(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};
