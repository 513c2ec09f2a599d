// The allocator seam behind DibImage blocks: one contiguous block that stays at
// one address for its whole life.
#pragma once

#include <cstddef>

// A zero-filled block: its address, or nullptr when it cannot be had.
void* AllocDibBlock(size_t bytes);
// A block whose bytes are whatever the memory held, for a caller that writes
// every byte itself; it saves filling the block twice.
void* AllocDibBlockUncleared(size_t bytes);
// Accepts what either allocation returned; nullptr does nothing.
void FreeDibBlock(void* block);

// Test hook: make the allocation that comes `countdown` calls from now fail
// (1 = the next one). 0 switches the hook off. Counts only while armed.
void FailDibAllocationAfter(int countdown);
// Test hook: fill every uncleared block with the byte `value` (0..255), so that
// a byte its caller leaves unwritten shows; -1 switches the hook off.
void FillUnclearedDibBlocks(int value);
// Blocks handed out and not yet freed, for leak checks.
long LiveDibBlocks();
