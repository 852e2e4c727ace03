#pragma once
// A contact that a shape pair's contact routine returns: a pool block of its
// own size class, linked through its second word, freed by the agent.
#include <cstddef>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zoerror.h"
#include "zomath.h"

struct SurfaceMaterial;

struct ContactResult {
    uint32_t poolLink; // the pool's while the block is free
    ContactResult *next;
    uint32_t spare[2];
    VuVec position;
    VuVec normal;              // unit, from B towards A
    float depth;               // along the normal, never negative
    uint32_t key;              // the contact feature, the same from step to step
    SurfaceMaterial *surfaceA; // null: the world's default
    SurfaceMaterial *surfaceB;
    uint32_t routineData[8];
};
static_assert(sizeof(ContactResult) == 96);
static_assert(offsetof(ContactResult, next) == 4 && offsetof(ContactResult, position) == 16 &&
              offsetof(ContactResult, depth) == 48);

// A new record pushed onto the front of *list. Every routine tests its
// depth before it gets here: a negative one is a fault of the routine.
inline ContactResult *ContactPush(ContactResult **list, const VuVec &position, const VuVec &normal,
                                  float depth, uint32_t key, SurfaceMaterial *surfaceA = nullptr,
                                  SurfaceMaterial *surfaceB = nullptr) {
    ContactResult *r =
        static_cast<ContactResult *>(AllocFromPool(KovoMemSizeClass(sizeof(ContactResult))));
    if (!r)
        return nullptr;
    r->position = position;
    r->normal = normal;
    r->normal.w = 0;
    if (depth < 0) {
        ZO_ERROR("Negative Depth");
        depth = 0;
    }
    r->depth = depth;
    r->key = key;
    r->surfaceA = surfaceA;
    r->surfaceB = surfaceB;
    r->next = *list;
    *list = r;
    return r;
}
