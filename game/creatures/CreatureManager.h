#pragma once
// The creature manager: the level thing that owns the live creatures, runs
// their frame steps in order, keeps who-sees-whom between the creatures and
// the player, marks the path nodes the player cannot see and lends the glass
// materials. The creature sets and placements are kept beside it.
#include <cstdint>

#include "CreatureSets.h"
#include "creature.h"
#include "game/framework/things.h"

struct ZoMtl;
struct AIArea;
struct RuntimeSpline;
struct LocatorGroupSet;

constexpr int CREATUREMGR_GLASS = 16;
constexpr int CREATUREMGR_TRIGGERS = 8;
constexpr int CREATUREMGR_VIS_RAYS = 2; // ray casts per visibility pass and frame
constexpr uint32_t CREATURE_COUNTED_ACTIVE = 1u << 7;
constexpr float CREATUREMGR_SOUND_BOX = 80.0f; // half-size of the box whose creatures' sounds load
constexpr int CREATUREMGR_SOUND_KINDS = 32;    // characters marked per frame

// CreatureMsgTrigger Flags: the player in area A, in B, has been in A, in B.
constexpr uint32_t CREATUREMSG_IN_A = 1u << 0, CREATUREMSG_IN_B = 1u << 1;
constexpr uint32_t CREATUREMSG_BEEN_A = 1u << 2, CREATUREMSG_BEEN_B = 1u << 3;

// The live creatures, oldest first, linked through Creature::link.
struct CreatureList {
    Creature *head, *tail;
    int32_t count;
};

// Flags: bit 0 the player is in area A, bit 1 in B, bit 2 has been in A,
// bit 3 has been in B. Free while both areas are null.
struct CreatureMsgTrigger {
    uint32_t Flags;
    AIArea *AreaA, *AreaB;
    int32_t Type; // 0 both areas, 1 either area, 2 A then B
    char Message[16];
};

struct CreatureDefCount {
    int32_t alive;
    int32_t active;
};

struct CreatureGlassMaterial {
    ZoMtl *material;
    int32_t inUse;
};

class CreatureManager;
extern CreatureManager *TheCreatureManager; // null while none exists

class CreatureManager : public SoleThing<CreatureManager, TheCreatureManager> {
  public:
    explicit CreatureManager();
    ~CreatureManager() override;
    bool RemoveDependancies(int kind, void *object) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void PreUpdate(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override;
    void DebugDisplay() override;

    static Creature *NewCreature(CreatureManager *mgr, int defId);
    static Creature *SpawnCreature(CreatureManager *mgr, int defId, const ZoVec *position, int yaw,
                                   const char *scriptName, const CreaturePathStart *pathStart,
                                   AIPlacedCreature *placed, int flags, int8_t set);
    static Creature *SpawnOnSpline(CreatureManager *mgr, int defId, const char *scriptName,
                                   int unused, RuntimeSpline *spline);
    static void RemoveCreature(CreatureManager *mgr, Creature *rec);
    static Creature *FindByIndex(CreatureManager *mgr, int index);
    static Creature *FindCreatureByName(CreatureManager *mgr, const char *name); // any case
    // The first creature whose placement has exactly that name.
    static Creature *FindByPlacementName(CreatureManager *mgr, const char *name);
    static void SetCountedActive(CreatureManager *mgr, Creature *rec, int on);
    static int GetActiveCount(CreatureManager *mgr, const Creature *rec);
    static ZoMtl *TakeGlassMaterial(CreatureManager *mgr);
    static void ReturnGlassMaterial(CreatureManager *mgr, const ZoMtl *material);
    static CreatureMsgTrigger *FreeMsgTrigger(CreatureManager *mgr);
    static void OnPlayerDeath(CreatureManager *mgr);
    // The live creatures that push a mover apart, in list order: each active,
    // living one other than the mover's owner whose push key exceeds the
    // owner's, with its terrain record.
    static void EachPusher(Creature *owner,
                           void (*visit)(Creature *other, TerrChar *terr, void *ctx), void *ctx);

    // The visibility passes of one frame.
    void UpdatePlayerVisibility();
    void UpdateNodeVisibility();
    void UpdateLocatorVisibility();
    // The locator pass from an eye over a group set: slot flag bit 1 set
    // while the locator is hidden from the eye.
    void UpdateLocatorVisibilityFrom(const VuVec &eye, LocatorGroupSet *set);
    bool Sees(int row, int column) const { return (seesMatrix[row] >> column) & 1; }

    CreatureList creatures;
    // The set and placement step (CreatureSets.cpp).
    void UpdateSets(AILevelData *level);
    void ResetPlacements(AILevelData *level);
    void SpawnPlacement(AILevelData *level, int index, const ZoVec *player, float now);
    // The message triggers of the frame, set on the game AI's message board.
    void UpdateMsgTriggers();
    // The distinct characters of the creatures and waiting placements inside
    // the box around the player; at most max.
    int NearbyCharacters(AILevelData *level, const ZoVec &player, CHARDEF **out, int max);
    CreatureSet sets[CREATURESET_COUNT];
    CreaturePlacementState placements[CREATURE_PLACEMENTS];
    int32_t keptCount, keptActiveCount; // creatures kept by the last step; with flags bit 7
    CreatureMsgTrigger msgTriggers[CREATUREMGR_TRIGGERS];
    uint64_t seesMatrix[CREATURE_POOL_BLOCKS];
    Creature *visCursor;
    Creature *visOther;
    int32_t nodeCursorPath, nodeCursorNode;
    int32_t locCursorGroup, locCursorItem;
    CreatureDefCount defCounts[MAXCREATUREDEFS];
    CreatureGlassMaterial glassMaterials[CREATUREMGR_GLASS];
};

// One trigger's frame: its presence bits updated; true when it fires.
bool CreatureMsgTriggerStep(CreatureMsgTrigger *trigger, bool inA, bool inB);

// The materials made once at start-up, lent by every level's manager.
struct CreatureMgrState {
    ZoMtl *sharedMaterial;
    ZoMtl *glass[CREATUREMGR_GLASS];
    int32_t dustDebris, backfireDebris; // "BDust2" and "Backfire", -1 none
};
extern CreatureMgrState CreatureMgr;
void CreatureMgrReset();
// The debug line of an active set (1 to 32); 0 for any other.
int CreatureSetDebugLine(const CreatureManager *mgr, int set, char *out, int size);
// Once at start-up, outside the things' broadcast: the shared creature
// material and the glass materials.
void CreatureManagerOnceInit();
