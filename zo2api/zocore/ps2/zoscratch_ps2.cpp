// The scratchpad sits at its console address in the booted machine; blocks
// are taken upwards from its base and released in reverse order.
#include "zoscratch.h"

#include "platform/api.h"
#include "platform/mem/memory.h"
#include "zoerror.h"

namespace {

constexpr int kDepth = 32;
uint32_t gStarts[kDepth];
int gDepth = 0;
uint32_t gTop = 0;

} // namespace

void *ScratchAlloc(uint32_t size) {
    // Without a booted machine the thread query fails, which refuses too.
    if (hw::kernel::InInterrupt() || hw::kernel::GetThreadId() != hw::kMainThreadId) {
        ZO_WARNING("Scratchpad used off the main thread or in an interrupt");
        return nullptr;
    }
    const uint32_t start = (gTop + 7) & ~7u;
    if (size > hw::kScratchpadSize || start > hw::kScratchpadSize - size || gDepth == kDepth) {
        ZO_WARNING("Scratchpad full: %u bytes asked, %u in use", unsigned(size), unsigned(gTop));
        return nullptr;
    }
    gStarts[gDepth++] = gTop;
    gTop = start + size;
    return reinterpret_cast<void *>(uintptr_t(hw::kScratchpadBase + start));
}

void ScratchFree() {
    if (gDepth > 0)
        gTop = gStarts[--gDepth];
}

uint32_t ScratchUsed() {
    return gTop;
}
