// DibImage blocks from Windows global memory: movable, locked once for their
// whole life. The locked address is the image.
#include <windows.h>

#include "base/dib_alloc.h"
#include "base/dib_alloc_common.h"

namespace {

void* LockedBlock(size_t bytes, UINT flags) {
    if (dib_alloc_detail::ShouldFail()) return nullptr;
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | flags, bytes);
    if (handle == nullptr) return nullptr;
    void* block = GlobalLock(handle);
    if (block == nullptr) {
        GlobalFree(handle);
        return nullptr;
    }
    dib_alloc_detail::CountAlloc();
    return block;
}

}  // namespace

void* AllocDibBlock(size_t bytes) {
    return LockedBlock(bytes, GMEM_ZEROINIT);
}

void* AllocDibBlockUncleared(size_t bytes) {
    return dib_alloc_detail::FillUncleared(LockedBlock(bytes, 0), bytes);
}

void FreeDibBlock(void* block) {
    if (block == nullptr) return;
    HGLOBAL handle = GlobalHandle(block);
    if (handle == nullptr) return;
    dib_alloc_detail::CountFree();
    GlobalUnlock(handle);
    GlobalFree(handle);
}
