// The allocator seam behind DibImage blocks: one contiguous, zero-filled block
// that stays at one address for its whole life.
#pragma once

#include <cstddef>

// Returns the block's address, or nullptr when it cannot be had.
void* AllocDibBlock(size_t bytes);
// Accepts what AllocDibBlock returned; nullptr does nothing.
void FreeDibBlock(void* block);

// Test hook: make the allocation that comes `countdown` calls from now fail
// (1 = the next one). 0 switches the hook off. Counts only while armed.
void FailDibAllocationAfter(int countdown);
// Blocks handed out and not yet freed, for leak checks.
long LiveDibBlocks();
