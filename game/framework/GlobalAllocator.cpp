// The game allocator: a bump pointer over the big buffer. Both threads use
// it, never at once (the main thread only runs the loading screen while the
// level loader allocates), so it takes no lock. Every allocation checks the
// pool end: a level load runs on the background thread, where the frame's
// own check of the top does not run.
#include "GlobalAllocator.h"

#include <cstring>

#include "DebugSettings.h"
#include "support.h"
#include "zoerror.h"

GlobalAllocatorState GlobalAllocator;
PoolRecord *VpPoolTop;
uint32_t VpPoolEnd;
ViewList Views;

namespace {

uint32_t Round16(uint64_t a) {
    return static_cast<uint32_t>((a + 15) & ~uint64_t(15));
}

// Shortfall of a block of size bytes at start against the pool end; 0 when it fits.
uint64_t Shortfall(uint32_t start, uint32_t size) {
    uint64_t end = uint64_t(start) + size;
    return end > GlobalAllocator.end ? end - GlobalAllocator.end : 0;
}

} // namespace

void GlobalAllocatorInit(PoolRecord *poolTop, uint32_t poolEnd) {
    GlobalAllocator.top = poolTop;
    GlobalAllocator.start = *poolTop;
    GlobalAllocator.end = poolEnd;
    GlobalAllocator.size = poolEnd - *poolTop;
    VpPoolTop = poolTop;
    VpPoolEnd = poolEnd;
}

namespace {

// The aligned block at the top, the top moved past it rounded up to 16;
// fatal, with the top left alone, when it would pass the pool end.
void *Take(PoolRecord *top, uint32_t size, const char *who) {
    uint32_t start = Round16(*top);
    if (uint64_t shortBy = Shortfall(start, size)) {
        ZO_ERROR("%s - Unsufficent buffer space to allocate %d bytes, %d short", who,
                 static_cast<int>(size), static_cast<int>(shortBy));
        return nullptr;
    }
    *top = Round16(uint64_t(start) + size);
    return reinterpret_cast<void *>(start);
}

} // namespace

void *AllocMem16(uint32_t size) {
    if (!GlobalAllocator.top) {
        ZO_ERROR("AllocMem16 - no pool");
        return nullptr;
    }
    return Take(GlobalAllocator.top, size, "AllocMem16");
}

void *VPNEW(uint32_t size, int clear) {
    if (!VpPoolTop) {
        ZO_ERROR("VPNEW : not initialised (%d bytes)", static_cast<int>(size));
        return nullptr;
    }
    void *block = Take(VpPoolTop, size, "VPNEW");
    if (block && clear)
        std::memset(block, 0, size);
    return block;
}

void VpAllocatorDelete(void *) {
    ZO_DEBUGMSG("VpAllocator delete called !!");
}

// The view list.

void ViewListReset() {
    std::memset(&Views, 0, sizeof Views);
    Views.defaultView.flags = VIEW_DEFAULT_FLAGS;
    Views.index = -1;
}

namespace {

struct ViewListStart {
    ViewListStart() { ViewListReset(); }
} viewListStart;

ViewRecord *FreeRecord() {
    for (ViewRecord &v : Views.views)
        if (!v.inUse) {
            std::memset(&v, 0, sizeof v);
            return &v;
        }
    return nullptr;
}

} // namespace

ViewRecord *ViewFind(uint32_t key) {
    if (key)
        for (ViewRecord &v : Views.views)
            if (v.inUse && v.key == key)
                return &v;
    return key ? nullptr : FreeRecord();
}

int ViewAdd(const ViewRequest *request) {
    ViewRecord *v = request->key ? ViewFind(request->key) : nullptr;
    if (!v)
        v = FreeRecord();
    if (!v)
        return 0;
    v->timeStamp = Views.clock;
    v->key = request->key;
    std::memcpy(v->params, request->params, sizeof v->params);
    v->camera = request->camera;
    v->flags = request->flags;
    v->singleThing = request->singleThing;
    v->inUse = 1;
    return 1;
}

void ViewListBegin(Thing *defaultCamera) {
    Views.index = -1;
    Views.defaultCamera = defaultCamera;
}

ViewRecord *ViewListNext() {
    if (Views.index < 0) {
        Views.index = 0;
        Views.defaultView.camera = Views.defaultCamera;
        return &Views.defaultView;
    }
    while (Views.index < VIEW_MAX) {
        ViewRecord *v = &Views.views[Views.index++];
        if (v->inUse)
            return v;
    }
    return nullptr;
}

void ViewListAge() {
    for (ViewRecord &v : Views.views)
        if (v.inUse && Views.clock - v.timeStamp > 1.0f)
            v.inUse = 0;
    Views.clock += FrameTiming.dt;
}
