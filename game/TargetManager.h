#pragma once
// The target manager: the level's targets.
#include "things.h"
#include "zomath.h"

struct RuntimeSpline;
struct Creature;
struct Target;

typedef void (*TargetPrepareFn)(Target *target);
// (target, amount, damage flags, sub-target or -1, instigator, hit context, push)
typedef void (*TargetDamageFn)(Target *target, int amount, uint32_t damageFlags, int subTarget,
                               Target *instigator, void *context, const VuVec *push);
typedef void (*TargetEventFn)(Target *target, int event, void *data);

constexpr int TARGET_AIM_POINTS = 4;

// Something shootable, owned and filled by the object that announces it
// every frame; the manager keeps pointers only.
struct Target {
    float radius;        // debug marker and camera culling
    float radiusSq;      // hit sphere of ray and sphere casts
    float verticalScale; // the hit ellipsoid's y scale; a creature's model height
    float maxAimRange;   // 0: the caller's default
    float extraAimWidth;
    int32_t subTargetCount;
    const VuVec *box;                   // half extents of an oriented box, or null
    const ZoVec *boundsMin, *boundsMax; // may be null
    uint32_t flags;
    uint32_t touch;
    const float (*subTargets)[4]; // centre and radius each
    const VuMtx *matrix;          // translation row: the target's position
    const VuVec *direction;
    TargetPrepareFn prepare;
    TargetDamageFn damage;
    void *owner;
    int32_t ownerKind;
    void *secondOwner;
    void *featureOwner;
    // A creature's target: the creature and its four sub-targets, its
    // velocity, its event handler and its side (1 creatures, 2 the player).
    Creature *creatureLinks[1 + 4];
    const VuVec *velocity;
    TargetEventFn event;
    int32_t team;
    // This frame's aim points.
    int32_t aimCount;
    struct {
        VuVec position;
        float radius;
        int32_t subTarget;
    } aim[TARGET_AIM_POINTS];
};

class TargetManager : public Thing {
  public:
    // Last frame's targets inside the area (with flag8Only, only those with
    // target flag 8). No targets are registered yet, so none is inside.
    static int CountTargetsInArea(const RuntimeSpline *area, int flag8Only);
    explicit TargetManager(PoolRecord *poolTop, uint32_t poolEnd);
    // Damages the targets of the mask's kinds in the ring between the two
    // radii. No targets are registered yet, so nothing is hit.
    static void ShockWaveHit(const VuVec &centre, uint32_t mask, void *owner, float innerRadius,
                             float radius, float oldRadius, float newRadius, float damage);
};
