#pragma once
// Swaying-object service: fields of placed copies of one geometry object,
// each at a caller-owned matrix, that fade out with distance. The grass
// module registers its static clumps here beside the wind's.
#include <cstdint>

#include "zomath.h"

struct ZoGobj;
struct ZoHSpecial;
class KdTerrain;

struct ZoObjectInst {
    int16_t inUse;
    int16_t interactive;
    ZoGobj *object;
    KdTerrain *terrain;
    int16_t instanceIndex;
    VuMtx *positions;
    int16_t *platforms;
    ZoVec centre;
    uint8_t drawn;
    uint8_t visible;
    int16_t count;
    float boundRadiusSq, nearDist, farDist, activeDistSq, fadeRange;
};
static_assert(sizeof(ZoObjectInst) == 60);

void ZoObjectStateReset();
void ZoObjectSetup(uint32_t *bufferTop, uint32_t bufferEnd, int32_t tableSize, int32_t count);
void ZoObjectClearAll();
ZoObjectInst *ZoObjectCreate(const ZoHSpecial *special, VuMtx *positions, int16_t count,
                             int16_t interactive, float nearDist, float farDist);
int ZoObjectInUse(); // records taken
