#include <cstring>

#include "base/dib_alloc.h"
#include "base/dib_alloc_common.h"

namespace {
int g_failCountdown = 0;
int g_unclearedFill = -1;
long g_liveBlocks = 0;
}  // namespace

void FailDibAllocationAfter(int countdown) {
    g_failCountdown = countdown < 0 ? 0 : countdown;
}

void FillUnclearedDibBlocks(int value) {
    g_unclearedFill = value < 0 || value > 255 ? -1 : value;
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
void* FillUncleared(void* block, size_t bytes) {
    if (block != nullptr && g_unclearedFill >= 0) std::memset(block, g_unclearedFill, bytes);
    return block;
}
}  // namespace dib_alloc_detail
