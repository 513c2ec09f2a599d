// Shared bookkeeping of the two allocator back ends.
#pragma once

#include <cstddef>

namespace dib_alloc_detail {
// True when the allocation being made now must fail (the test hook fired).
bool ShouldFail();
void CountAlloc();
void CountFree();
// What the fill hook does to a new uncleared block (or none); returns the block.
void* FillUncleared(void* block, size_t bytes);
}  // namespace dib_alloc_detail
