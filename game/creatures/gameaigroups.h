#pragma once
// Locator groups and path-connection controllers, kept per level by the game
// AI thing. Groups gather the level's locators by name prefix so creatures
// can claim a free one; controllers open and close a path connection each
// frame from what drives them (a cut-scene's time, a level object, a scene
// object's animation).
#include <cstdint>

#include "gameapi/ai/aisys/aisys.h"
#include "zospecial.h"

struct Creature;
struct ZoGScn;

constexpr int LOCATORGROUP_MAX = 16;
constexpr int LOCATORGROUP_SLOTS = 96;
constexpr int LOCATORGROUP_NAME = 16;
constexpr uint8_t LOCATORSLOT_FLAG = 1u << 1; // the picks' modes 1 and 2 test it

struct LocatorGroup {
    char name[LOCATORGROUP_NAME];
    AILocator *locators[LOCATORGROUP_SLOTS];
    Creature *occupants[LOCATORGROUP_SLOTS]; // null: free
    uint8_t slotFlags[LOCATORGROUP_SLOTS];
    int32_t count; // at most 96
};

struct LocatorGroupSet {
    LocatorGroup groups[LOCATORGROUP_MAX];
    int32_t count;
};

// Clears the set, then one group per kind row ("Spawn"; "Attack" with
// "Snipe"; "Cover").
void LocatorGroupsBuild(LocatorGroupSet *set, AILevelData *level);
void LocatorGroupAdd(LocatorGroupSet *set, AILevelData *level, const char *prefix);
// The group of that name, else the kind row listing the name; null when the
// group found holds no locator.
LocatorGroup *LocatorGroupFind(LocatorGroupSet *set, const char *name);
// The chosen locator becomes the creature's; null when none qualifies.
AILocator *LocatorGroupPickNearest(LocatorGroup *group, AILevelData *level, Creature *creature,
                                   int fromPlayer, int mode, int strict, float minRange,
                                   float maxRange, float offscreenRadius);
AILocator *LocatorGroupPickRandom(LocatorGroup *group, AILevelData *level, Creature *creature,
                                  int fromPlayer, int mode, float minRange, float maxRange,
                                  float offscreenRadius);
void LocatorGroupsRelease(LocatorGroupSet *set, const Creature *creature);

constexpr int PATHCNX_FRAMES = 1024;
constexpr uint32_t PATHCNX_DIRECTION = 1u << 0;
constexpr uint32_t PATHCNX_BOTH = 1u << 1;
constexpr uint32_t PATHCNX_NEEDS_VISIBLE = 1u << 2;
constexpr uint32_t PATHCNX_OPEN_BYTE_OPEN = 1u << 3;
constexpr uint32_t PATHCNX_OPEN_BYTE_CLOSED = 1u << 4;

struct ZoGCutSceneInst; // the cut-scene system's playing instance
struct LevelObject;     // a level manager's object

struct PathCnxController {
    PathCnxController *next, *prev;
    AIPathCnx *cnx;
    ZoHSpecial object;
    ZoGCutSceneInst *cutScene;
    LevelObject *shootable;
    LevelObject *levelObject;
    uint32_t openBits;
    uint32_t closedBits;
    uint32_t frameBits[PATHCNX_FRAMES / 32]; // bit f-1: frame f counts as open
    uint32_t flags;                          // PATHCNX_...
};

struct PathCnxControllerList {
    PathCnxController *head, *tail;
};

struct PathCnxControllerPool {
    int32_t count;
    PathCnxController *controllers;
    PathCnxControllerList freeList;
    PathCnxControllerList usedList;
};

// The header and n free controllers from the pool; fatal when they do not fit.
PathCnxControllerPool *PathCnxControllerPoolCreate(uint8_t **pool, uint8_t *poolEnd, int n);
void PathCnxControllerPoolReset(PathCnxControllerPool *pool);
// Null when the connection or its driver is missing; fatal when none is free.
PathCnxController *AIPathCnxControllerCreate(PathCnxControllerPool *pool, AILevelData *level,
                                             AIPath *path, const char *nodeA, const char *nodeB,
                                             const char *objectName, const char *cutSceneName);
// Frames first to last open; -1 the driver's frame count, -2 one less.
void PathCnxControllerSetFrames(PathCnxController *c, int first, int last);
void PathCnxControllerUpdate(PathCnxControllerPool *pool);
// The driver's frame for a time: the integer part, within [1, min(frames, 1024)].
int PathCnxControllerFrame(float time, int frameCount);
bool PathCnxControllerFrameOpen(const PathCnxController *c, int frame);
// Writes the open or closed state into the connection.
void PathCnxControllerApply(PathCnxController *c, bool open);
