#pragma once
// Bullet definitions: one fixed table filled from the "WEAPONSTUFF" section
// of the main configuration during the once-only set-up and kept for the
// whole run. A definition's index is its id. Names are bound to the loaded
// level's ids each time a level's weapon manager is made.
#include <cstdint>

#include "support.h"
#include "zofpar.h"
#include "zospecial.h"

constexpr int MAX_BULLET_DEFS = 110;
constexpr int BULLET_PARTICLES = 3;

enum BulletMotion : int32_t {
    BULLET_MOTION_STRAIGHT = -1,
    BULLET_MOTION_GRENADE = 0, // "GrenadeType1"
    BULLET_MOTION_SWORD = 1,   // "HollastSword"
};

enum BulletDetonateMode : int32_t {
    BULLET_DETONATE_CONTACT = 0,
    BULLET_DETONATE_TIME = 1,
    BULLET_DETONATE_NONE = 2, // -1 (an unknown word) behaves the same
};

constexpr uint32_t BULLET_FLAG_GROUNDHUG = 0x1;

enum BulletLightBlend : int32_t {
    BULLET_LIGHT_SUB = 0,
    BULLET_LIGHT_MOD = 1,
    BULLET_LIGHT_ADD = 2,
};

struct BulletDef {
    const char *Name;
    const char *ObjName;        // may be null, as every name below
    const char *TendrilMtlName; // in the data pool
    const char *ParticleNames[BULLET_PARTICLES];
    const char *ElectricStreamVfxName;
    const char *ElectricStreamParticleName;
    const char *HitParticleName;
    const char *HitPartName;
    const char *MuzzleVfxName;
    const char *DetonateVfxName;
    const char *DetonateSfxName;
    const char *FireSfxName;
    const char *OnSfxName;
    const char *OffSfxName;
    const char *BounceSfxName; // resolved only
    const char *ShockwaveName;
    const char *AttachedParticleName;
    int32_t ParticleCount; // 0..3
    ZoHSpecial ObjSpecial; // empty when unresolved
    int32_t ParticleTypes[BULLET_PARTICLES];
    int32_t ElectricStreamVfx;
    int32_t ElectricStreamParticleType;
    int32_t HitParticleType;
    int32_t HitPartType;
    int32_t MuzzleVfx;
    int32_t DetonateVfx;
    int32_t DetonateSfx;
    int32_t FireSfx;
    int32_t OnSfx;
    int32_t OffSfx;
    int32_t BounceSfx;
    int32_t ShockwaveType;
    int32_t InstantFire;
    int32_t TendrilMtlIndex;
    int32_t TendrilMtlSlot; // -1 none
    int32_t KeloKind;       // 0 ordinary; k >= 1 brick group k
    int32_t AttachedParticleType;
    float AttachedParticleOffset;
    int32_t DetonateMode; // BulletDetonateMode, -1 unknown
    float Speed;          // units per second; 0 instant
    float Range;
    float Damage;
    float DamageAtRange; // negative: no fall-off
    float DamageFalloff; // damage lost per unit of distance
    uint32_t DamageType; // DamageFlagNames bits
    float StepSize;
    float StepScale;
    float LightRadius;
    uint32_t LightColour; // RGBA, red in the low byte; 0 no light
    int32_t LightBlend;   // BulletLightBlend
    int32_t PlasmaVfx;
    const char *PlasmaName;
    float PlasmaA, PlasmaB;
    float StreamA, StreamB;
    int32_t StreamAngleA, StreamAngleB; // angle units
    int32_t Electric;
    float Segment[4];
    float ErraticAngle;  // angle units per second
    float ErraticRadius; // 0: not erratic
    float Beam[4];
    float FlickerMin; // the largest float: no flicker
    float FlickerSpan;
    float Flicker2Min;
    float Flicker2Span;
    float Gravity; // stored negated
    float ImpulseStrength;
    float RecoilImpulse;
    float GroundHugHeight;
    uint32_t Flags; // BULLET_FLAG_*
    int32_t Motion; // BulletMotion
};
static_assert(sizeof(void *) == 4 && sizeof(BulletDef) == 340);

struct BulletDefState {
    BulletDef defs[MAX_BULLET_DEFS];
    int count;          // only grows
    BulletDef *current; // the open BULLET block, or null
};
extern BulletDefState BulletDefs;
void BulletDefsReset(); // empty and no block open
// Zero-filled, then the defaults of a bare block: every id unbound (-1).
void BulletDefInit(BulletDef *def);

extern const NameTableRow DamageFlagNames[];
extern const NameTableRow CharacterKindNames[];
extern const NameTableRow BulletMotionNames[];
extern const NameTableRow BulletDetonateModeNames[];

// The handler of the configuration's "WEAPONSTUFF" keyword.
void ReadWeaponStuffSection(ZoFPar *parser);
// The lookups are the weapon manager's: WeaponManager::GetBulletDef, FindBulletDef.

// The index of the definition of that name; 0 (the first) when none has it.
int BulletDefsFind(const char *name);
