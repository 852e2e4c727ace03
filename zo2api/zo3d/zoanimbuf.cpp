// The joint scratch buffer: carved once from the animation system's bump
// region at start-up; a later creation replaces the default, the earlier
// buffer stays where it was carved.
#include "zoanimbuf.h"

#include "zo3d_state.h"
#include "zoanimbuf_local.h"

constinit ZoAnimBufferState ZoAnimBufferData{};
ZoAnimBuffer *&ZoAnimDefaultBuffer = ZoAnimBufferData.defaultBuffer;

namespace {
uintptr_t Align16(uintptr_t p) {
    return (p + 15) & ~uintptr_t(15);
}
} // namespace

void ZoAnimBufferCreate(int n, uintptr_t *cursor) {
    ZoAnimBuffer *b = reinterpret_cast<ZoAnimBuffer *>(Align16(*cursor));
    uintptr_t c = reinterpret_cast<uintptr_t>(b + 1);
    c = Align16(c);
    b->joints = reinterpret_cast<ZoAnimJoint *>(c);
    c += sizeof(ZoAnimJoint) * uintptr_t(n);
    b->flags = reinterpret_cast<uint8_t *>(c);
    c += uintptr_t(n);
    b->capacity = n;
    b->inUse = 0;
    *cursor = c;
    ZoAnimDefaultBuffer = b;
}

void ZoAnimBufferModuleReset() {
    Zo3dStateRenew(ZoAnimBufferData);
}
