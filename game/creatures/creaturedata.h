#pragma once
// Creature definitions: one record per kind of creature, read once from the
// "CREATURE" blocks of the main configuration and kept for the whole run in
// the one definition list, whose index is the definition's id.
#include <cstdint>

#include "gameapi/charsys/charbase.h"
#include "game/framework/support.h"
#include "zofpar.h"
#include "zospecial.h"

struct Creature;
struct CreatureDef;
struct CreatureAttackState;

// A kind function: a member of Creature chosen by name in a definition.
typedef void (Creature::*CreatureKindFn)();
// An attack function: (the slot's state, whose first field is the fire
// position; bullet definition id; spread angle; harmless: the hit context
// that makes the shot do no damage; aim delay in seconds).
typedef void (Creature::*CreatureAttackFn)(CreatureAttackState *state, int bullet, uint16_t spread,
                                           int harmless, float aimDelay);

constexpr int MAXCREATUREDEFS = 96;
constexpr int MAXSUBTARGETS = 4;
constexpr int MAXLOOKJOINTS = 4;
constexpr int MAXATTACKSLOTS = 8;
constexpr int MAXKELOPARTS = 16;
constexpr int CREATURE_ANIM_SETS = 4;
constexpr int CREATURE_ANIM_KINDS = 21;
constexpr int CREATURE_ELEMENTS = 16;
constexpr int CREATURE_SURFACES = 7;

// Animation kind ids.
enum CreatureAnimKind : int {
    CANIM_NONE,
    CANIM_IDLE,
    CANIM_WALK,
    CANIM_WALK_BACKWARDS,
    CANIM_RUN,
    CANIM_RUN_BACKWARDS,
    CANIM_STRAFE_LEFT,
    CANIM_STRAFE_RIGHT,
    CANIM_DEFEND,
    CANIM_HIT,
    CANIM_DEATH,
    CANIM_ATTACK,
    CANIM_CLIMB,
    CANIM_FALL,
    CANIM_TURN_RIGHT,
    CANIM_TURN_LEFT,
    CANIM_JUMP_FORWARD,
    CANIM_JUMP_BACK,
    CANIM_JUMP_LEFT,
    CANIM_JUMP_RIGHT,
    CANIM_ZIDIRUVEDION,
};

// Definition Flags bits.
constexpr uint32_t CDEF_NOSHOCKWAVEIMPULSE = 1u << 0;
constexpr uint32_t CDEF_DROPKELOONDAMAGE = 1u << 1;
constexpr uint32_t CDEF_ABILITYTARGET = 1u << 2;
constexpr uint32_t CDEF_AUTOZIDIRUVEDOFFPATH = 1u << 3;

struct CreatureSubTarget {
    const char *Name; // "none" by default
    float Radius;
    float DamageMul;
    int32_t HitAnim;   // animation group, -1 none
    int32_t DeathAnim; // animation group, -1 none
};

struct CreatureLookJoint {
    int32_t Joint; // joint definition of the character
    float Limit1;
    float *Rate1; // a named seek factor
    float Limit2;
    float *Rate2;
};

struct CreatureAttackDef {
    CreatureAttackFn Fn;
    int32_t Anim;    // animation group, -1 none
    int32_t AnimSet; // -1 none
    const char *BulletName;
    int32_t Bullet;  // bullet definition id, bound with the assets
    int32_t AimRand; // ZoAngle
    int32_t Spread;  // ZoAngle
    float AimDelayMin, AimDelayMax;
    float AimTime;
    float Rate;
    int32_t NumShots;
};

struct CreatureChargeAttack {
    int32_t Anim1, Anim2; // animation groups, -1 none
    float Range;
    float PauseTime;
    int32_t ScaleAnim;
    int32_t Damage;
    float Shake;
};

struct CreatureKeloPart {
    const char *Name;
    int32_t Type; // particle type, bound with the assets
};

struct CreatureDef {
    const char *Name;
    float WalkSpeed, RunSpeed, ChargeSpeed, FlyingSpeed;
    float TurnSpeed; // ZoAngle units per second
    int32_t ViewAngle;
    float ViewCos;
    float ViewRange, ViewRangeSq;
    float HearDistance, HearDistanceSq;
    float MaxViewHeight, MinViewHeight;
    float MinRange, MaxRange, ShortRange, LongRange;
    float LongAttackRange, ShortAttackRange; // no keyword sets them
    float Radius;
    int32_t PushPriority;
    float Mass;
    float Scale;
    float YOffset;
    float Vengeance;
    int32_t LookAng;
    float *LookRate;
    int32_t Health, Shield;
    float DieWaitMin, DieWaitMax;
    float ResurrectChance, ResurrectHealth;
    float VsElemental[CREATURE_ELEMENTS];
    int32_t EdgeCollision;
    float SuspendDist, ResumeDist;
    float SuspendDistSq, SuspendDist2Sq, ResumeDist2Sq;
    uint32_t JumpFlags;
    CreatureSubTarget SubTargets[MAXSUBTARGETS];
    int32_t NumSubTargets;
    CreatureLookJoint LookJoints[MAXLOOKJOINTS];
    int32_t NumLookJoints;
    CreatureKeloPart KeloParts[MAXKELOPARTS];
    int32_t NumKeloParts;
    int32_t KeloPickupsMin, KeloPickupsMax;
    int32_t InstantCollect; // 1 on, -1 off, 0 neither
    int32_t PelzoSpheres[6];
    int32_t SpawnMask; // mask colour id plus one; 0 none
    float HealthPickup;
    int32_t FootstepSfx[CREATURE_SURFACES];
    uint32_t Flags; // CDEF_*
    float AutoZidiruvedOffPathTime;
    const char *KeloRigidParts[5];
    const char *DeathVfxName;
    int32_t DeathVfx;
    const char *DeathSfxName;
    int32_t DeathSfx;
    const char *HitSfxName;
    int32_t HitSfx;
    const char *MutterSfxName;
    int32_t MutterSfx;
    const char *BounceSfxName;
    int32_t BounceSfx;
    int32_t Anims[CREATURE_ANIM_SETS][CREATURE_ANIM_KINDS]; // groups, -1 none
    int32_t Pois[3];                                        // "none", "weapon1", "head"
    int32_t Joints[3];                                      // "none", "chest", "head"
    int32_t JumpAnims[3];
    CHARDEF *CharDef;
    int32_t Id;
    int32_t LoadState;
    CreatureAttackDef AttackSlots[MAXATTACKSLOTS];
    CreatureChargeAttack ChargeAttack;
    float GlassFadeTime;
    float GlassColour[3];
    CreatureKindFn MoveFn;
    CreatureKindFn MoveAnimFn;
    uint32_t ModelMemStart, ModelMemEnd; // game allocator marks
    int32_t ModelSlot;                   // -1: the model belongs to the level
    // The difficulty remap of the GLOBAL section.
    int32_t remapFamily;     // -1: takes no part in the difficulty remap
    int32_t remapDifficulty; // 0 easy, 1 hard
};

// The creature kind: bits 32 to 37 of the definition's flags. The flag word
// that the definition file fills holds 32 bits, so the kind reads 0 until a
// definition carries wider flags.
inline int CreatureDefKind(const CreatureDef *def) {
    return def ? int((uint64_t(def->Flags) >> 32) & 0x3f) : 0;
}

// The definitions of the run, in id order.
struct CreatureObjectPoi;
class CreatureDataList {
  public:
    void Init(); // empty, no animation flags registered
    // Appends the definition and gives it its id, outside the difficulty
    // remap; fatal past MAXCREATUREDEFS.
    void Add(CreatureDef *def);
    CreatureDef *FindByName(const char *name) const; // any case; null when none
    CreatureDef *FindDef(const char *name) const { return FindByName(name); }
    int FindIdByName(const char *name) const; // -1 when none
    CreatureDef *Get(int id) const;           // null outside the list
    int IndexByName(const char *name) const;  // the first of that name (any case), -1 none
    // Binds a definition's bullet, effect and sound names to ids; null: nothing.
    void ResolveAssets(CreatureDef *def);
    // The level's definitions, then the character sound and particle marks.
    void ResolveAll();
    // The level's models (no download slot) that are still in use, let go.
    void ReleaseModels();

    CreatureDef *defs[MAXCREATUREDEFS];
    int32_t count;
    int32_t jumpFlag, dontDrawGunFlag; // animation flag ids, -1 until registered
    CreatureObjectPoi *objectPois;     // every "OBJECT" datum read, newest first
};
extern CreatureDataList CreatureDefs;
extern CreatureDataList *CurrentCreatureDataList; // the list "CREATURE" appends to

// The handler of the configuration's "CREATURE" keyword.
void ReadCreatureBlock(ZoFPar *parser);
void CreatureLevelLine(ZoFPar *parser);       // CREATURE of a LEVEL section
void CreatureRemapLine(ZoFPar *parser);       // CREATUREREMAP of the difficulty remap
int CreatureAnimKindByName(const char *name); // 0 to 20, -1 when none
int CreatureAnimKindPriority(int kind);       // 0 for a kind outside the table
const char *CreatureAnimKindName(int kind);   // null outside the table
// The definition being read, null outside a block.
CreatureDef *CreatureDataCurrent();
void CreatureDataReset(); // the list empty and no block open

struct CreatureKindRow {
    const char *name;
    CreatureKindFn fn;
};
struct CreatureAttackRow {
    const char *name;
    CreatureAttackFn fn;
};
extern const CreatureAttackRow CreatureAttackFns[];
extern const int CreatureAttackFnCount;
extern const CreatureKindRow CreatureMoveFns[];
extern const int CreatureMoveFnCount;
extern const CreatureKindRow CreatureMoveAnimFns[];
extern const int CreatureMoveAnimFnCount;

// "CONTACTDAMAGE": the hits the creature deals by touch while the mark lasts.
struct CreatureContactPoi {
    int32_t damage;
    int32_t kindMask;
    int32_t mostHits; // 0 unlimited
    float interval;   // seconds between hits
    float cameraShake;
};
static_assert(sizeof(CreatureContactPoi) == 20);
// "TARGET": an aim point named after one of the sub-targets; the name is
// looked up in the firing creature's definition, as characters are shared.
struct CreatureTargetPoi {
    const char *name;
};
// "INCMESSAGE": an amount added to an AI message.
struct CreatureMessagePoi {
    const char *name;
    float amount;
};
// The "ATTACK" family's block in the configuration pool: the slot and its
// times, ended by -1.0.
struct CreatureAttackPoi {
    int32_t slot;
    float *times;
};
// The datum of an "OBJECT" mark: the scene object drawn at the mark while
// the animation time lies in [start, end].
struct CreatureObjectPoi {
    CreatureObjectPoi *next;
    const char *name;
    ZoHSpecial object; // bound with the definition's assets
    float start, end;
};
// The datum of the "INVULNERABLE" and "SHIELDEFFECT" markers.
struct CreatureShieldSem {
    float flashMax;
    int32_t joint; // a point of interest of the character
};
// Once, after the character system is set up: the creature animation flags
// and mark handlers.
void CreatureAnimDataRegister(CreatureDataList *list);
// The marks of contact damage, aim targets, camera shake, footsteps and AI
// messages (creaturemarks.cpp), registered with the animation data's.
void CreatureMarksRegister();
