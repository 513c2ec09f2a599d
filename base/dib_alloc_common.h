// Shared bookkeeping of the two allocator back ends.
#pragma once

namespace dib_alloc_detail {
// True when the allocation being made now must fail (the test hook fired).
bool ShouldFail();
void CountAlloc();
void CountFree();
}  // namespace dib_alloc_detail
