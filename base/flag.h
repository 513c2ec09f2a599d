// Flags are integers 0/1 (restored settings may hold anything).
#pragma once

#include <cstdint>

// Flags toggle to the remainder of (value + 1) / 2, so 0 and 1 swap and a
// restored 2 becomes 1.
inline int32_t ToggleFlag(int32_t flag) {
    return static_cast<int32_t>((static_cast<int64_t>(flag) + 1) % 2);
}
