// The system heap of the console model stands where the runtime's standard
// allocator stands; with no machine booted nothing can be allocated.
#include "zosysheap_ps2.h"

#include "platform/machine.h"

namespace {
hw::SysHeap *Heap() {
    hw::Machine *m = hw::Current();
    return m ? &m->sysheap : nullptr;
}
} // namespace

void *ZoSysAlloc(size_t size) {
    hw::SysHeap *h = Heap();
    return h ? h->Alloc(size) : nullptr;
}

void *ZoSysMemAlign(size_t alignment, size_t size) {
    hw::SysHeap *h = Heap();
    return h ? h->AllocAligned(size, alignment) : nullptr;
}

void *ZoSysRealloc(void *p, size_t size) {
    hw::SysHeap *h = Heap();
    return h ? h->Realloc(p, size) : nullptr;
}

void ZoSysFree(void *p) {
    if (hw::SysHeap *h = Heap())
        h->Free(p);
}

unsigned ZoSysStaticDataEnd() {
    hw::Machine *m = hw::Current();
    return m ? m->sysheap.StaticDataEnd() : 0;
}
