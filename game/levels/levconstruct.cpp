// Constructions at run time: the reset of a construction and its stages,
// the release of their effects, the stages' sound marking and debug text.
#include <cstdio>

#include "LevelManager.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levconstruct.h"
#include "gameapi/gamelib/gcutscn.h"
#include "zoqfnt.h"

namespace {
constexpr int GF_SFX_LOADING = 99;
constexpr int16_t STAGE_NONE = 255;

Puzzle *Constructions() {
    return LevelWorld ? LevelWorld->controlLists.puzzles : nullptr;
}

PuzzleStage *LastStage(Puzzle *c) {
    PuzzleStage *s = c->firstStage;
    while (s && s->next)
        s = s->next;
    return s;
}
} // namespace

void LevelManager::ResetConstruction(Puzzle *c) {
    if (!c)
        return;
    c->minStage = STAGE_NONE;
    c->flags &= ~PUZZLE_COMPLETE;
    for (PuzzleStage *s = LastStage(c); s; s = s->prev) {
        StageRun &run = StageRunOf(s);
        run.flags &= ~(STAGERUN_HOLD_FREE | STAGERUN_REWARD | STAGERUN_BUILT | STAGERUN_SPAWNED);
        // No effect has started a debris key on a stage yet.
        run.debrisKey = -1;
        run.waitMessage = nullptr;
        if (StageNumber(s) < c->minStage)
            c->minStage = int16_t(StageNumber(s));
        if (run.buildCounter)
            run.buildCounter = 1;
    }
}

void LevelManager::ReleaseConstructionEffects() {
    for (Puzzle *c = Constructions(); c; c = c->next)
        for (PuzzleStage *s = c->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            run.debrisKey = -1;
            run.instance = nullptr;
        }
}

void LevelManager::MarkConstructionSounds() {
    // Only stages that play a cut-scene instance need their sound, and no
    // stage has one yet.
    for (Puzzle *c = Constructions(); c; c = c->next)
        for (PuzzleStage *s = c->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            if (!run.instance || !run.soundEntry || (run.flags & STAGERUN_BUILT))
                continue;
            if (run.flags & STAGERUN_SOUND)
                Audio_MarkSfxNeeded(run.soundEntry - 1);
        }
}

void LevelManager::DrawConstructionDebug() {
    if (!GenFlags[GF_SFX_LOADING])
        return;
    ZoQFnt *font = ZoQFntDefault;
    ZoQFntSetScale(font, 0.8f, 0.8f);
    ZoQFntSetColour(font, 0x80808080);
    int y = 20;
    for (Puzzle *c = Constructions(); c; c = c->next)
        for (PuzzleStage *s = c->firstStage; s; s = s->next) {
            const StageRun &run = StageRunOf(s);
            // Stages with a sound entry; the sound layer has no loaded test to narrow it yet.
            if (!run.soundEntry)
                continue;
            ZoQFntPrintf(font, 20, y, 0, "%s = %s", s->name ? s->name : "", s->sfx ? s->sfx : "");
            y += int(ZoQFntGetHeight(font));
        }
    ZoQFntSetScale(font, 1.0f, 1.0f);
}

void ConstructionMoveBy(Puzzle *c, const VuVec &offset) {
    const ZoVec v{offset.x, offset.y, offset.z};
    for (PuzzleStage *s = c ? c->firstStage : nullptr; s; s = s->next)
        if (ZoGCutSceneInst *inst = StageRunOf(s).instance)
            instZoGCutSceneMove(inst, &v);
}
