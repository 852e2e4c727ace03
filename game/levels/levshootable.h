#pragma once
// Shootable instances: the level's breakable objects, one per scene special
// that a SHOOTABLE record's object name matches, one per construction stage
// that turns into a shootable. The level manager keeps them in one array of
// the level pool.
#include <cstdint>

#include "game/framework/levcontrol.h"
#include "game/world/TargetManager.h"
#include "zomath.h"

struct ZoGCutSceneInst;
class EditorObject;

// Instance flags.
constexpr uint64_t SHOOTI_VORTEX = 1ull << 0;
constexpr uint64_t SHOOTI_BOMB = 1ull << 1;
constexpr uint64_t SHOOTI_KELO_ONLY = 1ull << 2;
constexpr uint64_t SHOOTI_INVULNERABLE = 1ull << 3;
constexpr uint64_t SHOOTI_PARTS_HIDDEN = 1ull << 4;
constexpr uint64_t SHOOTI_FLASH = 1ull << 5;
constexpr uint64_t SHOOTI_DRAWN_SPECIALLY = 1ull << 6;
constexpr uint64_t SHOOTI_REBUILD_REQUESTED = 1ull << 7;
constexpr uint64_t SHOOTI_REBUILD_PLAYING = 1ull << 8;
constexpr uint64_t SHOOTI_LOOP = 1ull << 9;
constexpr uint64_t SHOOTI_MOVED = 1ull << 10; // moved onto its construction copy's place
constexpr int SHOOTI_LOOP_COUNT_SHIFT = 16;   // an 8-bit count

// The target flags of a shootable's target record, in the target manager's bits.
constexpr uint32_t SHOOT_TARGET_LOCKON = TARGET_SELECTABLE;
constexpr uint32_t SHOOT_TARGET_TARGETABLE = TARGET_AIMABLE;
constexpr uint32_t SHOOT_TARGET_VORTEX = TARGET_AREA_COUNTED;
constexpr int SHOOT_TARGET_KELO_SHIFT = 5; // the two mode-5 bits
constexpr uint32_t SHOOT_TARGET_KELO = TARGET_MODE5_A | TARGET_MODE5_B;
constexpr uint32_t SHOOT_TARGET_NOT_TARGETABLE = TARGET_NO_AIM_ASSIST;
constexpr uint32_t SHOOT_TARGET_HIGH_PRIORITY = TARGET_PRIORITY;
constexpr uint32_t SHOOT_TARGET_REBUILD = TARGET_MODE6;
constexpr uint32_t SHOOT_TARGET_CONTACT_DAMAGE = TARGET_TOUCH_KILLS;
constexpr int32_t SHOOT_TARGET_KIND = 3;

// The record's Kelo-only flag and the OBJ limit per record's matches.
constexpr uint64_t SHOOT_KELO_ONLY = SHOOT_0X8000;
constexpr int SHOOT_MATCHES_MAX = 100;

struct alignas(16) ShootableInstance {
    VuMtx placement;
    VuVec boxMin, boxMax;
    // The target record: the target manager's whole record, so that every
    // reader of a target finds its fields (a creature's part stays empty).
    Target target;
    int32_t intactCount, brokenCount;
    int32_t targetPart;
    EditorObject **intact, **broken; // level pool; null when empty
    ZoGCutSceneInst *destruction, *rebuild;
    const char *name; // level pool
    Shootable *record;
    Puzzle *sourceConstruction, *instancedConstruction;
    int16_t health, room, enabled, destroyed;
    float regenTimer, flashEnd, wobbleEnd;
    int32_t glintKey, loopEffect, shotEffects[3];
    int32_t spin[3];
    uint64_t flags; // SHOOTI_*
    // The feature behind the target: the name and the intact parts, which
    // the target manager asks whether a world hit belongs to the target.
    LevelFeature feature;
};
// The fields of the 288-byte record, with the whole target record in place
// of its 88-byte head and the feature record at the end.
static_assert(sizeof(ShootableInstance) == 480 &&
              __builtin_offsetof(ShootableInstance, target) == 96);

// The run-time words of a SHOOTABLE record that the shootables fill.
struct ShootableRun {
    uint8_t instances, destroyedCount;
    uint16_t spare;
    ShootableInstance *hidden, *targetHidden; // resolved at every reset
    int32_t detonatePartType;                 // -1 none
    int32_t debrisTypes[3];                   // -1 none
};
static_assert(sizeof(ShootableRun) == sizeof(Shootable::runWords));
struct ShootableFx {
    int32_t sfx;    // -1 none
    int32_t effect; // -1 none
};
static_assert(sizeof(ShootableFx) == sizeof(Shootable::words3));

inline ShootableRun &ShootableRunOf(Shootable *s) {
    return *reinterpret_cast<ShootableRun *>(s->runWords);
}
inline ShootableFx &ShootableFxOf(Shootable *s) {
    return *reinterpret_cast<ShootableFx *>(s->words3);
}

// Places the instance (at the position, or at its target part) and computes
// its world box.
void FindShootable(ShootableInstance *instance, const VuVec *position);
// The intact part whose matrix places the instance, null when missing.
EditorObject *ShootableTargetPart(const ShootableInstance *instance);
// A body of the mass for a dynamic part of the special: a sphere of its
// bounding sphere's radius for the sphere shape, else a box of its bounding
// box's maximum corner.
class RigidBody;
struct ZoHSpecial;
RigidBody *ShootablePartBody(int8_t shape, const ZoHSpecial &special, float mass);
// The world box around the instance's placement.
void ShootableComputeBox(ShootableInstance *instance);
