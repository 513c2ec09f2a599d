// DibImage blocks from the C heap, for the portable builds.
#include <cstdlib>

#include "base/dib_alloc.h"
#include "base/dib_alloc_common.h"

namespace {

void* Counted(void* block) {
    if (block != nullptr) dib_alloc_detail::CountAlloc();
    return block;
}

}  // namespace

void* AllocDibBlock(size_t bytes) {
    if (dib_alloc_detail::ShouldFail()) return nullptr;
    return Counted(std::calloc(1, bytes));
}

void* AllocDibBlockUncleared(size_t bytes) {
    if (dib_alloc_detail::ShouldFail()) return nullptr;
    return dib_alloc_detail::FillUncleared(Counted(std::malloc(bytes)), bytes);
}

void FreeDibBlock(void* block) {
    if (block == nullptr) return;
    dib_alloc_detail::CountFree();
    std::free(block);
}
