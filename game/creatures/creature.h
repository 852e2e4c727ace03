#pragma once
// Creatures: the record of one live creature of a level (and the player's
// record of the same type), its creation, spawning and placement, the
// animation-request list, the named values the AI scripts read, and the
// walkers through which the manager drives every live creature. Records come
// from a pool of 64 blocks; blocks 0 to 62 hold creatures and id 63 is the
// player's, whose record the player embeds.
#include <cstdint>

#include "game/world/TargetManager.h"
#include "game/framework/VPAllocator.h"
#include "creaturedata.h"
#include "gameapi/rtl/rtl.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/world/terrchar.h"
#include "zomath.h"

struct ZoFPar;
struct ZoMtl;
struct ZoMemBlk;
struct RuntimeSpline;
struct AIPlacedCreature;
struct AILevelData;
class RigidBody;

void CreatureOnceInit(PoolRecord *poolTop, uint32_t poolEnd);
// Empty start-up calls of the creature sounds.
void CreatureSoundSetupA(PoolRecord *poolTop, uint32_t poolEnd, int one, int value);
void CreatureSoundSetupB(PoolRecord *poolTop, uint32_t poolEnd);

// A definition's LoadState: what the download manager holds of its model.
enum CreatureLoadState : int32_t {
    CREATURE_LOAD_NONE = 0,   // not wanted
    CREATURE_LOAD_WANTED = 1, // its area was entered
    CREATURE_LOAD_AREA = 2,   // loaded into the creature area
    CREATURE_LOAD_FIXED = 3,  // loaded for the level or into a slot
};

constexpr int PLAYERID = 63;
constexpr int CREATURE_POOL_BLOCKS = 64;
constexpr int ANIMREQUEST_MAX = 16;

// aiBody.flags bits the creature code keeps.
constexpr uint64_t CREATURE_AI_SPAWNED_PLACED = 1ull << 14;
constexpr uint64_t CREATURE_AI_CREATED = 1ull << 32;
constexpr uint64_t CREATURE_AI_ACTIVE = 1ull << 44;

// Creature flags bits.
constexpr uint32_t CREATURE_DEATH_REQUESTED = 1u << 8;
constexpr uint32_t CREATURE_TARGETABLE = 1u << 15;
constexpr uint32_t CREATURE_PUSHABLE = 1u << 16;
constexpr uint32_t CREATURE_PLACED = 1u << 22;
constexpr uint32_t CREATURE_NO_SHOCKWAVE_IMPULSE = 1u << 24;
constexpr uint32_t CREATURE_DROPS_ON_DAMAGE = 1u << 25;

struct AnimRequest {
    int32_t kind; // 0 an animation kind of a set, 1 a group id
    int32_t set;
    int32_t anim;
    int32_t priority;
    int32_t mode; // handed to the character system
    float expiry; // play time
};
static_assert(sizeof(AnimRequest) == 24);

// Highest priority first; among equal priorities the older one in front.
struct AnimRequestList {
    AnimRequest requests[ANIMREQUEST_MAX];
    int32_t count;
};
static_assert(sizeof(AnimRequestList) == 16 * 24 + 4);

struct CreatureAttackState {
    VuVec firePos;
    VuVec sourcePos;
    int32_t shotIndex;
    float fireUntil;
    uint32_t flags; // bit 0 active, bit 1 first point stored
    uint32_t prevFlags;
    uint32_t fireEdge;
    float lastTime; // the largest float after initialisation
    int32_t shots;
};

// The path position a spawn starts on.
struct CreaturePathStart {
    AIPath *path;
    AIPathCnx *cnx;
    uint8_t end;
};

struct Creature {
    struct {
        Creature *next, *prev;
    } link;
    int32_t inUse;      // 1 once Create has finished
    int32_t id;         // pool index; PLAYERID for the player's record
    void *playerOwner;  // the player object, in its record only
    uint64_t awareMask; // bit n: knows of the creature or player with id n
    CreatureDef *def;
    AIBody aiBody;
    AICreature ai;
    AILocator ownLocator;
    RuntimeSpline *currentSpline;
    ZoLightRec lights; // the model's lighting, refilled at each draw
    int32_t room;      // portal room, -1 none
    int32_t onScreen;
    int32_t setIndex;
    CHARINST *charInst; // null until created
    ZoVec boundsMin, boundsMax;
    VuMtx drawMtx;
    ZoVec shakeOffset;
    ZoVec haloPoint;
    VuMtx mirrorMtx;
    VuVec rootMotion;
    VuVec rootRefA, rootRefB;
    VuMtx placeMtx;
    float rootTimeA, rootTimeB;
    int32_t rootAnimA, rootAnimB; // -1 none
    VuVec moveDir;
    VuVec faceDir;
    float moveSpeed; // 0 to 1
    int32_t attackTriggers;
    uint64_t moveFlags;
    ZoMtl *glassMtl;
    float glassFade;
    float glassBlockTime;
    RigidBody *body;
    TerrChar terr;
    VuMtx lookMtx;
    float turnRate;
    uint16_t yaw;
    int16_t targetYaw;
    int16_t lookYaw;
    int16_t lookDelta;
    int16_t lookJointAngles[MAXLOOKJOINTS][2];
    Target owner;
    Creature *lastAttacker;
    VuVec hitDir;
    float lastHitTime;
    float timeTargeted;
    float timeAimed;
    float flashUntil;
    Creature *killer;
    float deathTime;
    int32_t deathAnim; // -1 none
    AnimRequestList animRequests;
    int32_t animSet;
    int32_t prevAnimSet; // -1 none
    int32_t isPlayer;
    float deathTimer;
    float dieWait;
    float zidiruvedion;
    int32_t health, maxHealth;
    int32_t minHealth;
    int32_t shield, maxShield;
    int32_t invulnFlags;
    float invulnUntil;
    int32_t engageSlot; // -1 random
    RuntimeSpline *spawnSpline;
    CreatureAttackState attackState[MAXATTACKSLOTS];
    float gravity;
    float maxFallSpeed; // 0 none
    float jumpTime;
    float jumpSlope;
    ZoVec *jumpTarget;
    float hoverHeight;
    float hoverRate;
    float flyHeight;
    int32_t moveMode;
    int32_t jumpState;
    int32_t jumpPhase;
    VuVec gravityDir;
    VuVec smoothVel;
    AIPathNode *targetNode;
    Creature *opponent;
    ZoVec opponentPos;
    AIPathPos opponentPathPos;
    float vengeanceUntil;
    float lastSeenTime;
    float timeInView;
    void *contactData; // the frame's contact-damage block, null none
    int32_t contactCount;
    float contactNext;
    Creature *contactPartner;
    int32_t rotWhenAnimLocked;
    float turnSpeedClamp;
    float speedOverride;
    int32_t shotsFired;
    VuMtx shieldMtx;
    float shieldFlash;
    float shieldFlashMax;
    int32_t shieldJoint;
    float jumpWaitTime;
    uint32_t jumpWaitWords[2];
    float jumpDistance;
    float healthBarTime;
    float timeOffPath;
    float nextMutterTime, nextHitSfxTime, lastHitReactTime;
    uint32_t flags; // CREATURE_*
    int32_t splashDebris;
    int32_t rippleDebris;

    static Creature *Create(Creature *rec, int defId, int isPlayer);
    static void Init(Creature *rec, const ZoVec *position, int yaw, const char *scriptName,
                     const CreaturePathStart *pathStart, int unused1, AIPlacedCreature *placed,
                     int unused2, int8_t setIndex);
    static void RespawnAtPlacement(Creature *rec, AILevelData *level);
    static void Destroy(Creature *rec, int freeFlag);
    static void PlaceAt(Creature *rec, const VuMtx *locator);
    static bool GetNamedValue(Creature *rec, const char *name, float *out);
    static void ApplyScriptParams(Creature *rec);
    static void RequestAnimKind(Creature *rec, int set, int kind, int mode, int priority,
                                float duration);
    static void RequestAnimId(Creature *rec, int group, int kind, int mode, int priority,
                              float duration);
    static void RequestAnimByName(Creature *rec, const char *group, const char *kind,
                                  float duration, float priority);
    static void CreateBody(Creature *rec);
    static void DestroyBody(Creature *rec);
    static void PushBody(Creature *rec, const VuVec *position);
    static void SnapToPlacement(Creature *rec);
    // The owner target's damage handler: damage of the kind mask from the
    // source target; aimIndex picks one of this frame's aim targets (else
    // none); harmless is the shooter's hit context (no damage applied).
    static void OnBulletHit(Creature *rec, int damage, uint32_t kind, int aimIndex, Target *source,
                            int harmless);

    // Attacks (creatureattack.cpp). The triggered slots start their
    // animations (or fire without one); the slots whose activation edge is
    // set this frame fire.
    static void UpdateAttackRequests(Creature *rec);
    static void FireAttackSlots(Creature *rec);
    // The unit direction from `from` to the opponent, aimed at where the
    // player was aimDelay seconds ago and led by the bullet's flight; the
    // forward direction without an opponent or with it at `from`.
    static void AimDirection(Creature *rec, const VuVec *from, int bullet, VuVec *out,
                             float aimDelay);
    // Where the opponent is aimed at (the player's past position), no lead.
    static bool AimPoint(const Creature *rec, float aimDelay, VuVec *point, VuVec *velocity);
    static VuVec Forward(const Creature *rec);
    // The attack marks; mark matrices in model space, times of the mark's list.
    static void PoiAttack(Creature *rec, const VuMtx *mark, const CreatureAttackPoi *data,
                          int group);
    static void PoiAttackMidPoint(Creature *rec, const VuMtx *mark, const CreatureAttackPoi *data,
                                  int group);
    static void PoiAttackLine(Creature *rec, const VuMtx *mark, const CreatureAttackPoi *data,
                              int group);
    static void PoiAttackSource(Creature *rec, const VuMtx *mark, int slot);
    static void PoiFirePos(Creature *rec, const VuMtx *mark, int slot);

    // Damage and death (creaturedamage.cpp).
    // 1 when this call killed the creature.
    static int ApplyDamage(Creature *rec, int damage, uint32_t kind, Target *source,
                           const CreatureSubTarget *sub, int harmless);
    static void ApplyContactDamage(Creature *touched, Creature *toucher,
                                   const CreatureContactPoi *block);
    // Two characters touching while they push apart: each one's contact
    // damage on the other, then each the other's partner.
    static void Touch(Creature *owner, Creature *other);
    // 1 when the creature is finished and may be released.
    static int UpdateDeath(Creature *rec);
    static void SpawnDeathDrops(Creature *rec);
    static void UpdateHealthBar(Creature *rec);
    static void UpdateZidiruvedion(Creature *rec);
    static void Zidiruved(Creature *rec);
    static void Repair(Creature *rec);
    static void SemInvulnerable(Creature *rec, const CreatureShieldSem *values);
    static void SemShieldEffect(Creature *rec, const CreatureShieldSem *values);
    // The script state of that name, run once with the frame time when it exists.
    static void EnterState(Creature *rec, const char *state);

    // The frame's steps, driven by the list walkers.
    static void SyncModel(Creature *rec);
    // The model's instance, its root callback and an "idle" request; false when none.
    static bool CreateCharInst(Creature *rec);
    static void AccumulateRootMotion(CHARINST *inst, const VuMtx *root, void *data);
    static void SyncAIPosition(Creature *rec);
    static void UpdateAI(Creature *rec);
    static void Update(Creature *rec);
    static void UpdateTargetNode(Creature *rec);
    static AIPathNode *PickTargetNode(Creature *rec);
    static void ChooseOpponent(Creature *rec);
    // Seen within the view cone, or heard making a noise this frame; dir
    // points from rec to other and is distance long.
    static bool CanSense(const Creature *rec, const Creature *other, float distance,
                         const VuVec *dir);
    static void ComputeMoveRequest(Creature *rec);
    // 0 none, 1 forward, 2 backward, 3 towards +X, 4 towards -X.
    static int ClassifyMove(const Creature *rec, const VuVec *v, float speed);
    // The ground or flying speed the move request asks for; locked: the
    // animation holds the creature still.
    static float MoveSpeedFor(const Creature *rec, int *locked);
    static void StartDodgeJump(Creature *rec);
    static void UpdateScriptedJump(Creature *rec);
    // The launch velocity towards d on a slope; false when no arc reaches it.
    static bool JumpVelocity(const VuVec &d, float slope, float gravity, VuVec *out);
    static void Move(Creature *rec);
    // The look joints follow the look yaw; a body turn is handed back to
    // them, so the look stays in place.
    static void UpdateLookJoints(Creature *rec);
    static void TurnLookJointsBack(Creature *rec, int turn);
    static void FlyHeight(Creature *rec, float h);
    // FlyingMove's cruise height: h kept inside the path segment.
    static float CruiseHeight(Creature *rec, float h);
    static void UpdateVisibility(Creature *rec);
    static void UpdateGlass(Creature *rec);
    static void UpdateAnimation(Creature *rec);
    static void AgePlacedFlag(Creature *rec);
    // The mutter sound when its time has come, and the time of the next.
    static void Mutter(Creature *rec);
    // The player's record for the frame: located on the path network, its
    // AI position and yaw copied, its target announced.
    static void SyncPlayerRecord(Creature *rec);
    // The animation marks (creaturemarks.cpp); mark matrices are in model space.
    static void PoiFootstep(Creature *rec, const VuMtx *mark);
    static void PoiCameraShake(Creature *rec);
    static void PoiIncMessage(Creature *rec, const CreatureMessagePoi *data);
    static void PoiTarget(Creature *rec, const VuMtx *mark, const CreatureTargetPoi *data);
    static void PoiContactDamage(Creature *rec, const CreatureContactPoi *data);
    // A model-space point of the creature's model in the world.
    static VuVec ModelToWorld(const Creature *rec, const VuMtx *mark);

    // One creature's draw: the model, then the marks of the frame consumed.
    static void Render(Creature *rec);
    // Drawing's parts: the shield bubble's matrix from the shield joint's
    // (model-space) matrix; the white light of the hit flash; the mirrored
    // matrix and flag bit 0 while inside the level's reflection box; the
    // attack slots' activation edges.
    static void ShieldMatrix(Creature *rec, const VuMtx *joint);
    static void SetFlashLighting(ZoLightRec *lights);
    static void UpdateMirror(Creature *rec);
    static void UpdateAttackEdges(Creature *rec);
    // An "OBJECT" mark: its scene object at the mark while the animation
    // time of the layer playing the mark lies within the datum's times.
    static void PoiDrawObject(Creature *rec, const VuMtx *mark, const ACTIVEPOI *poi);
    // The debug text above the creature while "CreatureDebug1" is set.
    static void DebugDisplay(Creature *rec);

    // The kind functions the definitions name. Attacks fire one bullet from
    // the state's fire position, owned by the creature's target.
    void DefaultAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                       float aimDelay);
    void VenomAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                     float aimDelay);
    void BrenmothSpinnerAttack(CreatureAttackState *state, int bullet, uint16_t spread,
                               int harmless, float aimDelay);
    void GerruxDunRapidAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                              float aimDelay);
    void ThrenixMeleeAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                            float aimDelay);
    void MordeshSlamAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                           float aimDelay);
    void GrenadeAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                       float aimDelay);
    void DravoMortarAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                           float aimDelay);
    void OstruneRayAttack(CreatureAttackState *state, int bullet, uint16_t spread, int harmless,
                          float aimDelay);
    void DefaultMove();
    void NewMove();
    void ThrenixMove();
    void FlyingMove();
    void SulvaneMove();
    void SkarelDunMove();
    void YastrelMove();
    void DefaultMoveAnim();
    void ThrenixMoveAnim();
    void WexmarDunMoveAnim();
    void SkarelDunMoveAnim();
    void SulvaneMoveAnim();
    void YastrelMoveAnim();
};

void AnimRequestListAdd(AnimRequestList *list, int kind, int set, int anim, int mode, int priority,
                        float duration);
// Starts the front request's group and drops what has expired.
void AnimRequestListApply(Creature *rec);

// Walkers over a list of live creatures, given its first creature.
void CreatureListSyncModels(Creature *first);
void CreatureListUpdateAI(Creature *first);
void CreatureListUpdate(Creature *first);
void CreatureListRender(Creature *first);
void CreatureListDebugDisplay(Creature *first);

// The debug text's lines (script, state, action and, while an animation
// plays, the animation); the count. The anchor: the point under the centre
// in font coordinates, false when behind the near depth.
constexpr int CREATURE_DEBUG_LINES = 4, CREATURE_DEBUG_LINE = 96;
int CreatureDebugLines(const Creature *rec, char lines[][CREATURE_DEBUG_LINE]);
bool CreatureDebugAnchor(const Creature *rec, float *x, float *y);
void CreatureListOnPlayerDeath(Creature *first);
int CreatureListRemoveDependancies(Creature *first, int kind, void *value); // 1

// The block pool of creature records.
struct CreatureState {
    ZoMemBlk *pool;                     // null until CreatureOnceInit
    AILevelData *level;                 // the level's AI data while a level is loaded
    uint8_t *blocks;                    // the first block
    int32_t onScreenCount;              // creatures drawn this frame
    int32_t defCounts[MAXCREATUREDEFS]; // live creatures per definition
    // The host run's reports of the damage a creature takes (its health
    // after it) and of its death; null: none.
    void (*onHit)(const Creature *rec, int damage, int health);
    void (*onDeath)(const Creature *rec);
    // A creature a script action created; null: none.
    void (*onSpawn)(const Creature *rec);
};
extern CreatureState Creatures;
void CreatureReset(); // no pool, nothing counted
// A free block, null when all 64 are taken; Create refuses block 63.
Creature *CreaturePoolAlloc();
void CreaturePoolFree(Creature *rec);
int CreaturePoolIndex(const Creature *rec); // the block number, -1 outside the pool

// What the move-animation kind function chose this frame (-1 none).
struct CreatureMoveState {
    int32_t moveAnimKind;
    // The boss's flight on its spline: start and end of the move as its goal
    // gave them last, and the seconds flown since it was last held.
    float yastrelStart, yastrelEnd, yastrelElapsed;
};
extern CreatureMoveState CreatureMove;
void CreatureMoveReset();
