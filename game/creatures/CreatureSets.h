#pragma once
// Creature sets and the placement states of the level's placed creatures:
// the records the creature manager keeps beside its list, and the set and
// placement step it runs every frame.
#include <cstdint>

struct AIMessage;
struct AIArea;
struct AILevelData;
class CreatureManager;

constexpr int CREATURESET_COUNT = 33; // numbers 1 to 32; 0: no set
constexpr int CREATURE_PLACEMENTS = 256;

constexpr uint32_t CREATURESET_STATE_SHIFT = 24;
constexpr uint32_t CREATURESET_STATE_MASK = 3u << CREATURESET_STATE_SHIFT;
enum : uint32_t { CREATURESET_WAITING, CREATURESET_ACTIVE, CREATURESET_DONE };
constexpr uint32_t CREATURESET_RESPAWN = 1u << 26;
constexpr uint32_t CREATURESET_EMPTIED = 1u << 27;
constexpr uint32_t CREATURESET_RESPAWN_WHEN_EMPTIED = 1u << 28;
constexpr uint32_t CREATURESET_OFFSCREEN = 1u << 29;
constexpr uint32_t CREATURESET_PORTAL_CHECK = 1u << 30;

// At most one object set. The level manager's objects stay null until the
// level manager keeps such records.
struct CreatureSetCondition {
    AIMessage *Message;
    AIArea *Area;
    void *LevelObject;
    void *SpecialObject;
    void *LevelItem;
    int32_t SetNumber; // 1 to 32, else none
    int32_t Value;
};

struct CreatureSet {
    uint8_t Alive;
    uint8_t Listed;
    uint8_t Waiting;
    uint8_t Respawned;
    uint8_t MaxAlive;   // 0: no limit
    uint8_t MaxRespawn; // 0: no limit
    uint8_t Placements;
    uint32_t Flags; // CREATURESET_...
    float OffscreenRangeXZ;
    float Range; // -1: the definition's resume distance
    CreatureSetCondition Activate;
    CreatureSetCondition Deactivate;
    CreatureSetCondition Respawn;
};

constexpr uint32_t PLACEMENT_FINISHED = 1u << 0;
constexpr uint32_t PLACEMENT_SUSPENDED = 1u << 1;

struct Creature;
struct CreaturePlacementState {
    uint32_t Flags; // PLACEMENT_...
    int8_t Room;    // -1 none
    int16_t SpawnCount;
    int16_t SavedHealth;
    int16_t SavedShield;
    float NextTime;            // play time
    struct Creature *Creature; // the live creature, or null
};

void CreatureSetInit(CreatureSet *set); // keeps the portal check and the conditions
uint32_t CreatureSetState(const CreatureSet *set);
bool CreatureSetConditionHolds(CreatureManager *mgr, const CreatureSetCondition *c);
// The condition's text for the debug display.
const char *CreatureSetConditionText(const CreatureSetCondition *c, char out[40]);

// Queries by set number: 0 (or 0.0) outside 1 to 32.
int CreatureSetAlive(CreatureManager *mgr, int set);
int CreatureSetListed(CreatureManager *mgr, int set);
int CreatureSetRespawned(CreatureManager *mgr, int set);
int CreatureSetTotalAlive(CreatureManager *mgr, int set);
int CreatureSetMaySpawn(CreatureManager *mgr, int set);
float CreatureSetRange(CreatureManager *mgr, int set);
int CreatureSetPortalCheck(CreatureManager *mgr, int set);
// The respawns a placement grants at a difficulty level; -1 no limit.
int CreaturePlacementRespawns(int minRespawns, int maxRespawns, int difficulty);
