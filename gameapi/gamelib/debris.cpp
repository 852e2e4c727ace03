// Debris particles as far as they exist: no particle list is loaded and no
// key pool is carved yet, so lookups find no type and no key is taken.
#include "gameapi/gamelib/debris.h"

int DebrisFindTypeInList(const char *, int) {
    return -1;
}

int DebrisFindTypeNoFallback(const char *, int) {
    return -1;
}

void DebrisKeyStart(int *, int, const ZoVec *, int) {}

void DebrisKeyInit(int *, int, float, float, float) {}

void DebrisKeySetMatrix(int, const VuMtx *) {}

void DebrisKeyRelease(int *handle) {
    if (handle)
        *handle = -1;
}

void DebrisBurstRotatedSimple(int, const ZoVec *, int, int, int) {}

void DebrisBurstStd(int, const ZoVec *, const ZoVec *) {}

int DebrisKeyHasChunks(int) {
    return 0;
}

void DebrisKeyKill(int *handle) {
    if (handle)
        *handle = -1;
}

void DebrisBurst(int, const ZoVec *, const ZoVec *, int, int, int, float) {}
