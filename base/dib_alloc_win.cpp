// DibImage blocks from Windows global memory: movable, zero-filled, locked once
// for their whole life. The locked address is the image.
#include <windows.h>

#include "base/dib_alloc.h"
#include "base/dib_alloc_common.h"

void* AllocDibBlock(size_t bytes) {
    if (dib_alloc_detail::ShouldFail()) return nullptr;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (handle == nullptr) return nullptr;
    void* block = GlobalLock(handle);
    if (block == nullptr) {
        GlobalFree(handle);
        return nullptr;
    }
    dib_alloc_detail::CountAlloc();
    return block;
}

void FreeDibBlock(void* block) {
    if (block == nullptr) return;
    HGLOBAL handle = GlobalHandle(block);
    if (handle == nullptr) return;
    dib_alloc_detail::CountFree();
    GlobalUnlock(handle);
    GlobalFree(handle);
}
