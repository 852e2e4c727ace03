#pragma once
// The lightning bolt of the electric weapons: five joints from the muzzle
// to what it strikes, drawn as four arcs of the effects manager. Only the
// weapon manager drives it: its firing starts and anchors the bolt each
// frame, its late render pass updates it and throws the end effects.
#include <cstdint>

#include "game/framework/things.h"
#include "zomath.h"

struct BulletDef;

constexpr int ARC_JOINTS = 5;
constexpr int ARC_INNER = 3;
constexpr float ARC_LIFE = 0.3f;

class ElectricWeaponArc : public Thing {
  public:
    ElectricWeaponArc();
    ~ElectricWeaponArc() override = default;
    void Update(GameControls *controls, ZoPad **pads) override;
    virtual void SpawnEndEffects();

    // Turns the bolt on for another 0.3 s and lays it from start to end.
    void Start(const VuVec &start, const VuVec &end, int lock);
    // Anchors an inner joint to a struck position; id names the struck thing.
    void AttachPoint(const VuVec &position, intptr_t id);
    // 1 when one of joints 1 to 4 lies closer than radius to the position.
    int IsNear(const VuVec &position, float radius) const;
    void SetPoints(const VuVec &start, const VuVec &end);
    void AvoidWalls();
    static float GetSeekRate();
    void PointAlong(float fraction, VuVec *out) const;

    int32_t cursors[4]; // arc-slot cursors, one per segment
    VuVec joints[ARC_JOINTS];
    VuVec prevJoints[ARC_JOINTS];
    VuVec endGoal;
    VuVec rest[ARC_INNER];       // where each inner joint stood before its last easing
    intptr_t anchors[ARC_INNER]; // -1 free
    float hold[ARC_INNER];
    float prevHold[ARC_INNER];
    const BulletDef *def; // of the firing bullet; not owned
    float life;           // seconds still shown; 0 off
    float prevLife;
    int32_t prevLock; // the lock at the start of the last update
    int32_t lock;     // this frame's Start was locked on a target
};
