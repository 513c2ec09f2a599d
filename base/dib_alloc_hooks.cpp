#include "base/dib_alloc.h"
#include "base/dib_alloc_common.h"

namespace {
int g_failCountdown = 0;
long g_liveBlocks = 0;
}  // namespace

void FailDibAllocationAfter(int countdown) {
    g_failCountdown = countdown < 0 ? 0 : countdown;
}

long LiveDibBlocks() {
    return g_liveBlocks;
}

namespace dib_alloc_detail {
bool ShouldFail() {
    if (g_failCountdown == 0) return false;
    return --g_failCountdown == 0;
}
void CountAlloc() {
    ++g_liveBlocks;
}
void CountFree() {
    --g_liveBlocks;
}
}  // namespace dib_alloc_detail
