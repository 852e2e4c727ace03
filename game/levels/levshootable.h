#pragma once
// Shootable instances: the level's breakable objects, one per scene special
// that a SHOOTABLE record's object name matches. The level manager keeps
// them in one array of the level pool.
#include <cstdint>

#include "zomath.h"

struct Shootable;
struct Puzzle;
struct ZoGCutSceneInst;
class EditorObject;

struct alignas(16) ShootableInstance {
    VuMtx placement;
    VuVec boxMin, boxMax;
    uint32_t target[22]; // the instance's target record, the target manager's layout
    int32_t intactCount, brokenCount;
    int32_t targetPart;
    EditorObject **intact, **broken;
    ZoGCutSceneInst *destruction, *rebuild;
    const char *name; // level pool
    Shootable *record;
    Puzzle *sourceConstruction, *instancedConstruction;
    int16_t health, room, enabled, destroyed;
    float regenTimer, flashEnd, wobbleEnd;
    int32_t glintKey, loopEffect, shotEffects[3];
    int32_t spin[3];
    uint64_t flags;
};
static_assert(sizeof(ShootableInstance) == 288);
