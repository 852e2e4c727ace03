#pragma once
// The level manager's run-time state of a construction stage, kept in the
// stage record's run-time words.
#include <cstdint>

#include "game/framework/levcontrol.h"

struct ZoGCutSceneInst;
struct AIMessage;
struct RuntimeSpline;
struct ShootableInstance;

constexpr uint32_t STAGERUN_BUILT = 1, STAGERUN_SPAWNED = 2, STAGERUN_SOUND = 4,
                   STAGERUN_HOLD_FREE = 8, STAGERUN_REWARD = 16;
struct StageRun {
    ZoGCutSceneInst *instance; // may be null
    uint32_t flags;            // STAGERUN_*
    int32_t debrisKey;         // -1 none
    AIMessage *waitMessage;    // looked up on first use
    int32_t soundEntry;        // the SFX entry + 1; 0 none
    int32_t buildCounter;      // 0 built once; else 1 after a reset, at most 16
    ShootableInstance *hiddenBy, *becomes;
    RuntimeSpline *area;
};
static_assert(sizeof(StageRun) <= sizeof(PuzzleStage::run));

inline StageRun &StageRunOf(PuzzleStage *s) {
    return *reinterpret_cast<StageRun *>(s->run);
}
inline int StageNumber(const PuzzleStage *s) {
    return int(s->flags & 0xFF);
}
constexpr uint64_t STAGE_COLOUR_SHIFT = 32;
constexpr uint64_t PUZZLE_COMPLETE = 1ull << 48;      // run time: every stage is built
constexpr uint64_t PUZZLE_TEMPLATE_COPY = 1ull << 50; // plays a template's pooled cut-scenes
constexpr uint64_t PUZZLE_PLACED = 1ull << 51;        // a shootable's copy dropped onto the ground
constexpr int PUZZLE_REFONLY_SLOTS = 32;              // entries of a template's REFONLY block

// 1 for a null construction, one without stages, or one whose every stage
// with a cut-scene instance is built.
int IsConstructionBuilt(const Puzzle *construction);
// Whether the help system shows the action-button hint for the stage.
int StageNeedsButton(PuzzleStage *stage);
// Moves the construction's stages (their cut-scene instances) by the offset.
struct VuVec;
void ConstructionMoveBy(Puzzle *construction, const VuVec &offset);
