// The system heap of the console model stands where the runtime's standard
// allocator stands; with no machine booted nothing can be allocated.
#include "zosysheap_ps2.h"

#include "platform/api.h"

void *ZoSysAlloc(size_t size) {
    return hw::sysheap::Alloc(size);
}

void *ZoSysMemAlign(size_t alignment, size_t size) {
    return hw::sysheap::AllocAligned(size, alignment);
}

void *ZoSysRealloc(void *p, size_t size) {
    return hw::sysheap::Realloc(p, size);
}

void ZoSysFree(void *p) {
    hw::sysheap::Free(p);
}

unsigned ZoSysStaticDataEnd() {
    return hw::sysheap::StaticDataEnd();
}
