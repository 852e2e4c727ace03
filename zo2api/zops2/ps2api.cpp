// Hardware start-up. The engine heap spans what the system heap can give
// between the program's static data and the main thread's stack.
#include "ps2api.h"

#include <cstdint>

#include "zoheap.h"
#include "zomem.h"
#include "zosysheap_ps2.h"

namespace {

constexpr uint32_t kMemBoundary = 0x2000000; // 32 MB
constexpr uint32_t kMainStack = 0x10000;     // the main thread's 64 KB
constexpr uint32_t kStep = 256;
constexpr uint32_t kSpare = 4096;

int heapCreated;

} // namespace

int ZoHeapInitLargest() {
    if (heapCreated)
        return heapCreated;
    // The frame itself, not a local's address: a checked build may keep locals
    // off the stack.
    uint32_t sp = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(__builtin_frame_address(0)));
    uint32_t top = ((sp + kMemBoundary - 1) & ~(kMemBoundary - 1)) - kMainStack;
    int32_t request = static_cast<int32_t>(((top - ZoSysStaticDataEnd()) & ~(kStep - 1)) - kSpare);
    // Keep a little back while searching, so the runtime has room afterwards.
    void *spare = ZoSysAlloc(kSpare);
    void *block = nullptr;
    while (request > 0) {
        block = ZoSysAlloc(static_cast<size_t>(request));
        request -= kStep;
        if (block)
            break;
    }
    ZoSysFree(spare);
    if (!block)
        return 0;
    uint32_t cursor = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
    ZoMemSetHeap(ZoHeapCreate(&cursor, 0, static_cast<uint32_t>(request)));
    heapCreated = 1;
    return heapCreated;
}
