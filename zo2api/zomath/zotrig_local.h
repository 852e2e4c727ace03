#pragma once
// The trigonometry module's state: the sine table, the tolerance and the
// power tables and cache; ZoSinTable and ZoEpsilon name two of its fields.
#include "zotrig.h"

struct ZoTrigState {
    static constexpr int kPowCacheSlots = 32;
    struct PowSlot {
        float x, y, result;
    };
    float sinTable[ZOSIN_TABLE_SIZE] = {}; // filled by ZoTrigInit
    float epsilon = 0.01f;                 // tolerance of ZoFloatNearlyEqual
    // An empty slot holds x = 0, which never reaches the lookup.
    PowSlot powCache[kPowCacheSlots] = {};
    int powCacheNext = 0;
    float *logTable = nullptr; // null until built
    float *expTable = nullptr;
};
extern ZoTrigState zotrig;

// Back to the start state: the sine table empty, no power table built.
void ZoTrigStateReset();
