#pragma once
// A contact that a shape pair's contact routine returns: a pool block of its
// own size class, linked through its second word, freed by the agent.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct SurfaceMaterial;

struct ContactRecord {
    uint32_t routineWord; // the routine's own
    ContactRecord *next;
    uint32_t spare[2];
    VuVec point;
    VuVec normal; // from B towards A
    float depth;
    uint32_t key;               // the contact feature, the same from step to step
    SurfaceMaterial *materialA; // null: the world's default
    SurfaceMaterial *materialB;
    uint32_t routineData[8];
};
static_assert(sizeof(ContactRecord) == 96);
static_assert(offsetof(ContactRecord, next) == 4 && offsetof(ContactRecord, point) == 16 &&
              offsetof(ContactRecord, depth) == 48);
