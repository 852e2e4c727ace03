// The joint scratch buffer: carved once from the animation system's bump
// region at start-up; a later creation replaces the default, the earlier
// buffer stays where it was carved.
#include "zoanimbuf.h"

#include "zo3d_state.h"
#include "zoanimbuf_local.h"
#include "ps2packet.h"

constinit ZoAnimBufferState ZoAnimBufferData{};
ZoAnimBuffer *&ZoAnimDefaultBuffer = ZoAnimBufferData.defaultBuffer;

void ZoAnimBufferCreate(int n, uintptr_t *cursor) {
    ZoAnimBuffer *b = ZoCarve<ZoAnimBuffer>(cursor, 1, 16);
    b->joints = ZoCarve<ZoAnimJoint>(cursor, size_t(n), 16);
    b->flags = ZoCarve<uint8_t>(cursor, size_t(n), 1);
    b->capacity = n;
    b->inUse = 0;
    ZoAnimDefaultBuffer = b;
}

void ZoAnimBufferModuleReset() {
    Zo3dStateRenew(ZoAnimBufferData);
}
