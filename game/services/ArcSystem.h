#pragma once
// The effects manager's electric arcs: up to eight VFX instances, each laid
// along a jittering chain of segment matrices between two points. Callers
// keep their arcs every frame; an arc not kept is stopped at the next update.
#include <cstdint>

#include "zomath.h"

struct BulletDef;
struct ArcSystem;
struct ZoGCutSceneInst;

constexpr int ARC_SLOTS = 8;
constexpr int ARC_SEGMENT_MATRICES = 11;
constexpr int ARC_FLICKER_TIMERS = 6;

struct ArcSlot {
    int32_t vfx;   // -1 none
    int32_t kept;  // set by each keep in the frame
    int32_t owner; // the caller's owner number
    float life;    // seconds; 0 marks a free slot
    ArcSystem *system;
    VuMtx segments[ARC_SEGMENT_MATRICES]; // joint poses in the arc model's own frame

    void Keep(const VuVec &start, const VuVec &end, const BulletDef *def, float life);
    void Build(const VuVec &start, const VuVec &end, const VuMtx &arc);
};

struct ArcSystem {
    ZoAngle phaseA, phaseB;
    float wave[10];
    float sway[2]; // sin B, sin 1.5B
    ArcSlot slots[ARC_SLOTS];
    float intensity; // written by the electric weapon arc
    const BulletDef *lastDef;
    int32_t flickerTimers[ARC_FLICKER_TIMERS]; // ticks, -1 idle; 1 to 5 used
    int32_t flickerEffects[ARC_FLICKER_TIMERS];
    float tickAccumulator;

    void Init(); // slots without effects
    void Reset();
    void Update(float dt);
    // 1 when kept (also when the definition has no arc effect), 0 when all
    // slots are taken; *cursor names the slot (-1 none, -2 search the owner's).
    int KeepArc(int owner, int32_t *cursor, const VuVec &start, const VuVec &end,
                const BulletDef *def, float life);
    // The joint count with *out at slot n's segment matrices; 0 past the slots or counts.
    int GetArcJoints(int n, int count, const VuMtx **out) const;
    // The owner number + 1 of the first slot whose effect plays the
    // instance; 0 for none or an instance without characters.
    int FindArcOfInstance(const ZoGCutSceneInst *inst) const;
};
