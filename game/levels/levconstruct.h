#pragma once
// The level manager's run-time state of constructions and their stages,
// kept in the configuration records' run-time words, and the helpers that
// the construction set-up shares with the shootable set-up.
#include <cstdint>

#include "game/framework/levcontrol.h"
#include "game/player/JiggyManager.h"
#include "game/world/TargetManager.h"
#include "zomath.h"

struct ZoGCutSceneInst;
struct ZoGCutSceneData;
struct AIMessage;
struct RuntimeSpline;
struct ShootableInstance;

// A template stage's shared instances: the first is the stage's own; the
// owner slots name the copies that play the others.
constexpr int CONSTR_POOL_INSTANCES = 6;
constexpr int CONSTR_POOL_OWNERS = 4;
struct ConstructionPool {
    ZoGCutSceneInst *instances[CONSTR_POOL_INSTANCES];
    PuzzleStage *owners[CONSTR_POOL_OWNERS];
};

// A stage's pile as the jiggle manager takes it: the scene objects of its
// cut-scene's rigid objects, kept in the level pool from the set-up on.
constexpr int STAGE_JIGGLE_PARTS = 8;
struct StageJiggle {
    JiggleObject object;
    JiggleModel model;
    JigglePart parts[STAGE_JIGGLE_PARTS];
    ZoHSpecial specials[STAGE_JIGGLE_PARTS];
};
constexpr uint32_t STAGERUN_BUILT = 1, STAGERUN_SPAWNED = 2, STAGERUN_SOUND = 4,
                   STAGERUN_HOLD_FREE = 8, STAGERUN_REWARD = 16;
// The stage's target record leads, so the stage itself can be a target.
struct alignas(16) StageRun {
    Target target;
    VuMtx hotspot;    // where the player builds; its translation is the stage's position
    VuMtx playerLock; // where the hero is held while building
    VuVec halo, critter;
    ZoGCutSceneInst *instance; // may be null
    uint32_t flags;            // STAGERUN_*
    int32_t debrisKey;         // -1 none
    AIMessage *waitMessage;    // looked up on first use
    int32_t soundEntry;        // the SFX entry + 1; 0 none
    int32_t buildCounter;      // 0 built once; else 1 after a reset, at most 16
    ShootableInstance *hiddenBy, *becomes;
    RuntimeSpline *area;
    ConstructionPool *pool;             // template stages and their copies
    AIMessage *message;                 // MESSAGE's record, looked up on first use
    int8_t hotspotLocator, lockLocator; // locators of the cut-scene; -1 none
    int8_t slot;                        // the pool slot held, -1 none
    int8_t jiggling;
    StageJiggle *jiggle; // the pile as the jiggle manager takes it; null none
};
static_assert(sizeof(StageRun) <= sizeof(PuzzleStage::run));

inline StageRun &StageRunOf(PuzzleStage *s) {
    return *reinterpret_cast<StageRun *>(s->run);
}
inline const StageRun &StageRunOf(const PuzzleStage *s) {
    return *reinterpret_cast<const StageRun *>(s->run);
}
inline int StageNumber(const PuzzleStage *s) {
    return int(s->flags & 0xFF);
}
inline int StageColour(const PuzzleStage *s) {
    return int8_t(s->flags >> 32);
}
constexpr uint64_t STAGE_COLOUR_SHIFT = 32;
constexpr int COLOUR_GOLD = 7, COLOUR_BROWN = 4;
// Every stage but a construction's first is marked so by the configuration.
constexpr uint64_t STAGE_NO_JIGGLE = STAGE_REPEAT;
constexpr uint64_t STAGE_NOJIGGY_MASK = 0xFFull << 24; // NOJIGGY
constexpr int STAGE_BUILDS_MAX = 16;

// A construction's run-time fields, over its spare configuration words.
struct ConstructionRun {
    ZoGCutSceneData *data;        // the loaded cut-scene a template's stages use
    Puzzle *hiddenBy;             // the construction named by HIDDEN
    ShootableInstance *shootable; // the owner with S2CLOOP that turns back into it
    float offset[3];              // instanced copies: from the template's build spot to the copy's
    float repeatTimer;            // seconds; 0 not running
    float position[3];            // instanced copies: where the copy stands
    float drop;                   // instanced copies: the vertical move onto the ground
    int16_t room;                 // instanced copies: the shootable's portal room; -1 none
    int16_t spare;
    ShootableInstance *waitFor; // instanced copies: the shootable it was made for
};
static_assert(sizeof(ConstructionRun) == sizeof(Puzzle::run));
inline ConstructionRun &ConstructionRunOf(Puzzle *c) {
    return *reinterpret_cast<ConstructionRun *>(c->run);
}
inline int ConstructionColour(const Puzzle *c) {
    return int8_t(c->flags >> 32);
}
constexpr uint64_t PUZZLE_COMPLETE = 1ull << 48;  // run time: every stage is built
constexpr uint64_t PUZZLE_INSTANCED = 1ull << 49; // a copy playing a template's pooled cut-scenes
constexpr uint64_t PUZZLE_DROP = 1ull << 50;      // instanced copies: dropped onto the ground
constexpr int TEMPLATE_CONSTRUCTIONS_MAX = 16;
constexpr int PUZZLE_REFONLY_SLOTS = 32; // entries of a template's REFONLY block

// 1 for a null construction, one without stages, or one whose every stage
// with a cut-scene instance is built.
int IsConstructionBuilt(const Puzzle *construction);
// Whether the stage's pile may jiggle: a construction's first stage without NOJIGGY.
inline bool StageJiggles(const PuzzleStage *s) {
    return !(s->flags & (STAGE_NO_JIGGLE | STAGE_NOJIGGY_MASK));
}
// The jiggle of a stage's pile with a strength in [0, 1], and its end;
// nothing without the jiggle manager.
void JiggleStage(PuzzleStage *stage, float strength);
void ReleaseStageJiggle(PuzzleStage *stage);
// Fills a pile record from the stage's cut-scene instance; 0 when it has no
// scene objects.
int StageJiggleFill(StageJiggle *jiggle, const ZoGCutSceneInst *instance);
// Whether the help system shows the action-button hint for the stage.
int StageNeedsButton(PuzzleStage *stage);

// The first template of the level's construction list (null none).
Puzzle *FirstTemplateConstruction();
// A copy of a stage from the level pool, linked to nothing: its matrices and
// positions moved by offset, its target record pointing at its own hotspot.
// Running out of room is fatal, naming the construction.
PuzzleStage *CopyConstructionStage(const PuzzleStage *source, Puzzle *parent, const VuVec &offset,
                                   PoolRecord *poolTop, uint32_t poolEnd);
struct VuVec;
// An instanced copy's placement: its offset from the template with its drop
// onto the ground.
VuVec ConstructionPlacement(Puzzle *construction);
