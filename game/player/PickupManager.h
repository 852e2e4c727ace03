#pragma once
// The pickup manager: the level's pickups. The pieces placed along the
// level's "Kelo" splines, the pieces thrown into the world at run time, the
// items flying from the world to the HUD once collected and the loose
// physical pieces of the hero's model.
#include <cstdint>

#include "game/framework/things.h"
#include "game/world/combat.h"
#include "zomath.h"
#include "zospecial.h"

struct ZoMtl;
struct CHARINST;
struct CHARDEF;
class RigidBody;

// Pickup kinds (PickupKind).
enum PickupKind : int {
    PICKUP_SMALL_LAST = 5, // 0-5 small pieces
    PICKUP_CANISTER = 18,
    PICKUP_BONUS_CANISTER = 19,
    PICKUP_HEALTH = 20,
    PICKUP_KELO1 = 21,
    PICKUP_KELO2 = 22,
    PICKUP_KELO3 = 23,
    PICKUP_PELZO_SILVER = 24,
    PICKUP_PELZO_GOLD = 25,
    PICKUP_PELZO_BLACK = 26,
    PICKUP_MASK = 100,      // 100-105 the heroes' masks
    PICKUP_BOSS_MASK = 106, // the level's special mask
};

// Award categories handed to FPSPlayer::Collect.
enum AwardCategory : int {
    AWARD_SMALL,
    AWARD_CANISTER,
    AWARD_HEALTH,
    AWARD_KELO,
    AWARD_PELZO,
    AWARD_MASK,
    AWARD_CATEGORIES
};

// The category and index of a kind; false for a kind no category covers.
bool PickupKindToAward(int kind, int *category, int *index);

constexpr int PICKUP_NO_CANISTER = -1;
constexpr int PICKUP_BONUS_FIRST = 81; // the first bonus number with a canister word
constexpr int PICKUP_BONUS_WORDS = 19; // 81..99
constexpr int PICKUP_PLAIN_FIRST = 100;
constexpr int PICKUP_PLAIN_WORDS = 64; // 100..163
constexpr int PICKUP_LEVEL_BONUS_MAX = 4;

// One placed pickup, one per point of a "Kelo" spline.
struct PickupRecord {
    VuVec position; // w 1.0; y rewritten every frame before drawing
    VuMtx *matrix;  // the shared display matrix
    ZoHSpecial *model;
    ZoMtl *overrideMtl;
    uint8_t active;
    uint8_t kind;
    uint8_t cls; // 0 ordinary, 1 mask, 2 canister
    uint8_t collected;
    uint8_t bobPhase;
    uint8_t pad;
    // Wide enough for every point of a long plain canister spline.
    int16_t canister;
    float baseHeight;
    const char *name;
};

struct DynamicPickupNode {
    DynamicPickupNode *next, *prev;
    ZoHSpecial *model;
    ZoMtl *overrideMtl;
    VuMtx matrix;
    VuVec velocity;
    float radius;
    CHARINST *character;
    float lifetime;
    float collectDelay;
    float nextSweep; // play time
    int32_t kind;
    uint64_t noCollect : 1, collectable : 1, tumble : 3, atRest : 1, bounce : 2, firstSweep : 1;
};
static_assert(sizeof(DynamicPickupNode) <= 128, "fits a pool block");

struct CollectEffect {
    VuMtx matrix; // camera space; row 3 projected (x / depth, y / depth, 1)
    VuVec velocity;
    ZoHSpecial *model;
    ZoMtl *overrideMtl;
    float weight;
    float scale;
    float shrinkRate;
    int32_t active;
    int32_t category;
    int32_t index;
    int32_t locked;
    int32_t spare;
};

struct BodyPieceUser {
    uint32_t word;
    uint8_t bytes[2];
};

struct BodyPiece {
    float lifetime; // 0 free
    RigidBody *body;
    BodyPieceUser user;
    ZoMtl *overrideMtl;
    CHARINST *character;
    ZoHSpecial *model;
    const VuVec *offset;
    uint32_t key[2];
};

struct BodyPieceDesc {
    float lifetime;
    ZoHSpecial *model;
    CHARDEF *character;
    ZoMtl *overrideMtl;
    uint32_t unused;
    const VuVec *halfExtents;
    const VuVec *offset;
    const VuMtx *matrix;
    uint32_t key[2];
};

constexpr int PICKUP_TUMBLES = 16;
constexpr int PICKUP_PHASES = 32;
constexpr int PICKUP_BODY_PIECES = 16;
constexpr int PICKUP_EFFECTS = 32;
constexpr int PICKUP_GLASS = 16;
constexpr int PICKUP_NODES = 128;
constexpr int PICKUP_NODES_PER_SPAWN = 75;

class PickupManager;
extern PickupManager *thePickupManager; // null while none exists

class PickupManager : public Thing, public PickupDropper {
  public:
    explicit PickupManager(PoolRecord *poolTop, uint32_t poolEnd);
    ~PickupManager() override;
    void Unload(LevelRecord *level, int flag) override;
    bool RemoveDependancies(int kind, void *object) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override;

    void LoadFromLevel(PoolRecord *poolTop, uint32_t poolEnd);
    void UpdateBob();
    void CollectStatic(PickupRecord *r);
    void QueueCanisterUnlocks();
    static PickupRecord *NextActivePickup(int reset);
    ZoMtl *GetGlassMaterial();
    void DrawStatic(PickupRecord *r);
    void FacingMatrix(VuMtx *out, const VuVec &source, int scaled) const;

    // Drops and dynamic pickups.
    void SpawnDrop(PickupDrop *drop) override;
    void SpawnPickups(const VuMtx *source, int count, const VuVec *extraVelocity, int awardMode,
                      int kind, float radius, float hMin, float hMax, float vMin, float vMax,
                      float lifetime);
    void CreateDynamicPickup(int kind, const VuMtx *matrix, const VuVec &velocity, int noCollect,
                             int awardMode, float lifetime);
    void AwardDirect(const VuMtx *matrix, const VuVec &velocity, ZoHSpecial *model, ZoMtl *mtl,
                     int kind);
    void CollectDynamic(DynamicPickupNode *node);
    void RemoveDynamicPickup(DynamicPickupNode *node);
    void UpdateDynamic(DynamicPickupNode *node, bool allowed);
    void DrawDynamic(DynamicPickupNode *node);

    // Collect effects.
    void StartCollectEffect(int slot, const VuMtx *matrix, const VuVec &velocity, ZoHSpecial *model,
                            ZoMtl *mtl, int category, int index);
    void UpdateCollectEffects();
    void UpdateCollectEffect(int slot);
    void DrawCollectEffect(int slot);
    void DrawMask(const VuMtx *matrix, int index, int facing);
    int FreeEffectSlot() const; // -1 none

    // Loose body pieces.
    void SpawnBodyPiece(const BodyPieceDesc *desc);
    void RemoveBodyPieces(const uint32_t key[2]);
    void StartBodyPiece(int slot, const BodyPieceDesc *desc);
    void DestroyBodyPiece(int slot);
    void DrawBodyPiece(int slot);

    int32_t ticks, spawnCount;
    VuMtx tumble[PICKUP_TUMBLES];
    VuMtx spin, pulse;
    uint16_t spinAngle;
    float pulseTime, bobTime;
    VuMtx maskTarget;
    VuVec maskTargetPos;
    VuVec maskTargetQuat;
    float bobHeight[PICKUP_PHASES], bobSpeed[PICKUP_PHASES];
    CHARINST *masks[6];
    ZoHSpecial bossHead;
    PickupRecord *records;
    int32_t recordCount;
    PickupRecord **maskRecords;
    int32_t maskCount;
    BodyPiece pieces[PICKUP_BODY_PIECES];
    DynamicPickupNode *head, *tail;
    int32_t nodeCount;
    CollectEffect effects[PICKUP_EFFECTS];
    ZoMtl *glass[PICKUP_GLASS];
    int32_t glassHandedOut;
    int32_t debrisType;          // -1 none
    DynamicPickupNode *freeList; // the node pool's free blocks
    DynamicPickupNode *nodePool; // PICKUP_NODES blocks from the level pool
};

// What the pickups ask of the level manager, which sets them; null: none.
struct PickupLevelHooks {
    int (*inAutoPickupArea)(const VuVec &position);
    int (*unlockPosition)();                     // the level's unlock position, -1 none
    void (*radarMark)(const PickupRecord *mask); // the radar's mask marker
};

// The module's state for the whole run.
struct PickupState {
    uint8_t permutation[PICKUP_PHASES];
    int32_t cursor; // of NextActivePickup
    ZoMtl *glass[PICKUP_GLASS];
    VuVec hudPoints[AWARD_CATEGORIES];
    float targetScale[AWARD_CATEGORIES];
    // The canister words: bit 0 set when collected.
    uint32_t bonusWords[PICKUP_BONUS_WORDS];
    uint32_t plainWords[PICKUP_PLAIN_WORDS];
    // The level's bonus canister numbers.
    int32_t levelBonus[PICKUP_LEVEL_BONUS_MAX];
    int32_t levelBonusCount;
    PickupLevelHooks hooks;
    // Called with each award as it is counted; null none.
    void (*onCollect)(int category, int index);
};
extern PickupState Pickups;
void PickupReset(); // the state as at start (the glass materials forgotten, not released)

// The pickup system's once-only set-up: the 16 glass materials.
void PickupOnceInit(PoolRecord *poolTop, uint32_t poolEnd);
// The kind a "Kelo" spline's name selects (-1 undecided), its class and,
// for a bonus canister, its number (-1 when the name's last two characters
// are not digits).
int PickupKindFromName(const char *name, int *cls, int *bonusNumber);
