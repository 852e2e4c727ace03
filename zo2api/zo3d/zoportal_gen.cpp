// Portals: the frame pool from which the portal walk takes its frusta.
#include <cstdint>

#include "zoportal.h"

namespace {
uintptr_t poolStart, poolEnd;
uintptr_t cursor, end;
} // namespace

void ZoPortalSetFramePool(void *start, void *stop) {
    poolStart = reinterpret_cast<uintptr_t>(start);
    poolEnd = reinterpret_cast<uintptr_t>(stop);
    ZoPortalFrameReset();
}

void ZoPortalFrameReset() {
    cursor = (poolStart + 15) & ~uintptr_t(15);
    end = poolEnd;
}

void *ZoPortalFrameCursor() {
    return reinterpret_cast<void *>(cursor);
}
void *ZoPortalFrameEnd() {
    return reinterpret_cast<void *>(end);
}
