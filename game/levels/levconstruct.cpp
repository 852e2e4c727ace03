// Constructions at run time: the reset of a construction and its stages,
// the trigger locators of a stage's cut-scene, the ordering that puts the
// templates last, the release of the stages' effects, the stages' sound
// marking and debug text.
#include <cmath>
#include <cstdio>

#include "LevelManager.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gcutscn.h"
#include "levconstruct.h"
#include "gcutscn.h"
#include "zoqfnt.h"
#include "zostring.h"

namespace {
// Puts constructions and their stages back to their starting state and serves them while the level
// runs. The state lives in StageRun and ConstructionRun, laid over the configuration records, so
// the reset, the sound marking and the release work on the same fields. ResetConstruction rewinds
// the cut-scenes and has ApplyStageTriggers read the hotspot and other places out of their
// locators; the stage's target and the sound marking then use that hotspot.
// ReleaseConstructionEffects drops the instances, after which the sound marking skips the stages.
constexpr int GF_SFX_LOADING = 99;
// The highest number the low 8 bits of a stage's flags can hold, so the search for the lowest
// stage starts from it.
constexpr int16_t STAGE_NONE = 255;
constexpr float SOUND_NEAR = 60.0f, SOUND_FAR = 80.0f;
// Stages as targets: selectable, aimable, the action kind, assisted from above.
constexpr uint32_t STAGE_TARGET_FLAGS =
    TARGET_SELECTABLE | TARGET_AIMABLE | TARGET_MODE6 | TARGET_ASSIST_ABOVE;
constexpr int32_t TARGET_OWNER_STAGE = 4;

// Null without a level, which ends the loops over the list at once.
Puzzle *Constructions() {
    return LevelWorld ? LevelWorld->controlLists.puzzles : nullptr;
}

// Null for a construction without stages; c itself must not be null.
PuzzleStage *LastStage(Puzzle *c) {
    PuzzleStage *s = c->firstStage;
    while (s && s->next)
        s = s->next;
    return s;
}

void CopyRest(VuMtx *out, const ZoGCutMtx &m) {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out->m[r][c] = m.m[r][c];
}
} // namespace

// Moves each template that stands before the old tail behind it. With A, T1, B, T2, where T1 and
// T2 are templates, the list becomes A, B, T2, T1 and runtime points at T2.
void LevelManager::OrderRefOnlyConstructions() {
    LevelRecord *level = LevelWorld;
    if (!level || !level->controlLists.puzzles || constructionsOrdered)
        return;
    // A second call would move the old tail again; the shootable set-up and
    // the level manager may both ask for it.
    constructionsOrdered = 1;
    Puzzle *tail = level->controlLists.puzzles;
    while (tail->next)
        tail = tail->next;
    Puzzle *end = tail;
    // Stops at the old tail, so the templates appended behind it are not visited again.
    for (Puzzle *c = level->controlLists.puzzles; c && c != tail;) {
        // Saved first, because moving c clears its next link.
        Puzzle *next = c->next;
        if (c->flags & PUZZLE_REFONLY) {
            if (c->prev)
                c->prev->next = c->next;
            if (c->next)
                c->next->prev = c->prev;
            c->prev = end;
            c->next = nullptr;
            end->next = c;
            end = c;
        }
        c = next;
    }
    // The old head may have been moved itself, but the old tail never is, so walking back from it
    // finds the new head.
    Puzzle *head = tail;
    while (head->prev)
        head = head->prev;
    level->controlLists.puzzles = head;
    // The old tail is the first template if it is one at all; otherwise it is the first one moved,
    // or null when none was.
    level->controlLists.runtime = (tail->flags & PUZZLE_REFONLY) ? tail : tail->next;
}

// Sets the stage's places from the rest matrices of its cut-scene's locators, chosen by words in
// the names of their kinds. A later locator with the same word overwrites an earlier one. Without
// an instance or locators the stage keeps the places it has.
void LevelManager::ApplyStageTriggers(PuzzleStage *s) {
    if (!s)
        return;
    StageRun &run = StageRunOf(s);
    ZoGCutSceneInst *inst = run.instance;
    ZoGCutSceneData *data = inst ? inst->image : nullptr;
    const ZoGCutLocatorSys *sys = data ? data->locators : nullptr;
    if (!sys || !sys->locators || !sys->kinds)
        return;
    bool trigger = false, critter = false;
    for (int i = 0; i < sys->count; i++) {
        const ZoGCutLocator &l = sys->locators[i];
        const char *name = l.kind < sys->kindCount ? sys->kinds[l.kind].name : nullptr;
        if (!name)
            continue;
        // The order of these tests matters: a name holding two of the words counts as the first
        // one tested.
        if (ZoStrIStr(name, "puzzleTrigger")) {
            CopyRest(&run.hotspot, l.rest);
            run.hotspotLocator = int8_t(i);
            trigger = true;
        } else if (ZoStrIStr(name, "aiQuery")) {
            CutSceneController *cue =
                TheCutSceneManager ? TheCutSceneManager->FindCueByInstance(inst) : nullptr;
            if (cue) {
                for (int r = 0; r < 4; r++)
                    for (int c = 0; c < 4; c++)
                        cue->queryMtx[r][c] = l.rest.m[r][c];
                cue->queryIndex = int16_t(i);
            }
        } else if (ZoStrIStr(name, "playerLock")) {
            // A stage with this flag keeps the lock matrix and lock locator it had.
            if (!(s->flags & STAGE_NO_MAGNET)) {
                CopyRest(&run.playerLock, l.rest);
                run.lockLocator = int8_t(i);
            }
        } else if (ZoStrIStr(name, "halo")) {
            run.halo = {l.rest.m[3][0], l.rest.m[3][1], l.rest.m[3][2], 1.0f};
        } else if (ZoStrIStr(name, "critter")) {
            run.critter = {l.rest.m[3][0], l.rest.m[3][1], l.rest.m[3][2], 1.0f};
            critter = true;
        }
    }
    // All zeros stands for no halo, so a halo locator exactly at the origin is replaced by the
    // hotspot's position too.
    if (run.halo.x == 0.0f && run.halo.y == 0.0f && run.halo.z == 0.0f)
        run.halo = {run.hotspot.m[3][0], run.hotspot.m[3][1], run.hotspot.m[3][2], 1.0f};
    if (!critter)
        run.critter = run.halo;
    const ZoGCutRigidSys *rigids = data->rigids;
    // Without a trigger locator the hotspot becomes the unrotated mean of the rigid objects' rest
    // positions: two of them at x 2 and 6 give x 4.
    if (!trigger && rigids && rigids->records && rigids->count > 0) {
        float sum[3] = {0, 0, 0};
        for (int i = 0; i < rigids->count; i++)
            for (int k = 0; k < 3; k++)
                sum[k] += rigids->records[i].rest.m[3][k];
        ZoMtxIdentity(&run.hotspot);
        for (int k = 0; k < 3; k++)
            run.hotspot.m[3][k] = sum[k] / float(rigids->count);
    }
}

// Makes two passes, each from the last stage to the first. The first resets the run-time state of
// every stage and rewinds the cut-scenes marked STAGE_RESET_FIRST; the second rewinds the others.
void LevelManager::ResetConstruction(Puzzle *c) {
    if (!c)
        return;
    c->minStage = STAGE_NONE;
    c->flags &= ~PUZZLE_COMPLETE;
    c->repeat[1] = c->repeat[0];
    ConstructionRunOf(c).repeatTimer = 0;
    const bool instanced = (c->flags & PUZZLE_INSTANCED) != 0;
    for (PuzzleStage *s = LastStage(c); s; s = s->prev) {
        StageRun &run = StageRunOf(s);
        run.flags &= ~(STAGERUN_HOLD_FREE | STAGERUN_REWARD | STAGERUN_BUILT);
        if (run.debrisKey != -1)
            DebrisKeyRelease(&run.debrisKey);
        run.debrisKey = -1;
        run.waitMessage = nullptr;
        // Stages 3, 2 and 1 bring minStage from 255 down to 1; a construction without stages keeps
        // 255.
        if (StageNumber(s) < c->minStage)
            c->minStage = int16_t(StageNumber(s));
        if ((s->flags & STAGE_RESET_FIRST) && run.instance) {
            instZoGCutSceneReset(run.instance);
            ApplyStageTriggers(s);
        }
        Target &t = run.target;
        // Points into the run state, so the target follows when the hotspot changes.
        t.matrix = &run.hotspot;
        // The pointer is really a stage; ownerKind is what tells a reader of the target so.
        t.owner = reinterpret_cast<const TargetNamed *>(s);
        t.ownerKind = TARGET_OWNER_STAGE;
        t.radius = 2.0f;
        // The square of radius, so the two must change together.
        t.radiusSq = 4.0f;
        t.verticalScale = 1.0f;
        t.maxAimRange = s->radius - 1.0f;
        t.flags = STAGE_TARGET_FLAGS;
        // Zero must stay zero, or a stage that is built once would turn into a counted one.
        if (run.buildCounter)
            run.buildCounter = 1;
        run.flags &= ~STAGERUN_SPAWNED;
    }
    for (PuzzleStage *s = LastStage(c); s; s = s->prev) {
        StageRun &run = StageRunOf(s);
        if (!run.instance)
            continue;
        if (!(s->flags & STAGE_RESET_FIRST)) {
            instZoGCutSceneReset(run.instance);
            // The locators hold the template's places, while a copy's matrices were moved by its
            // offset; applying them here would put the copy back on the template. A copy gives up
            // the pool slots it owns instead.
            if (!instanced)
                ApplyStageTriggers(s);
            else if (run.pool)
                for (PuzzleStage *&owner : run.pool->owners)
                    if (owner == s)
                        owner = nullptr;
        }
        // Comes after the rewind and covers the stages of both passes.
        if (s->flags & STAGE_HIDDEN_ALL)
            instZoGCutSceneSuspend(run.instance);
    }
}

void LevelManager::ReleaseConstructionEffects() {
    for (Puzzle *c = Constructions(); c; c = c->next)
        for (PuzzleStage *s = c->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            if (run.debrisKey != -1)
                DebrisKeyRelease(&run.debrisKey);
            run.debrisKey = -1;
            // Only the pointer is cleared here, so a later reset of the stage has no cut-scene to
            // rewind.
            run.instance = nullptr;
        }
}

void LevelManager::MarkConstructionSounds() {
    const VuVec *player = thePlayer ? &thePlayer->Position() : nullptr;
    for (Puzzle *c = Constructions(); c; c = c->next)
        for (PuzzleStage *s = c->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            if (!run.instance || !run.soundEntry || (run.flags & STAGERUN_BUILT))
                continue;
            const int n = StageNumber(s);
            if (run.instance->flags & ZOGCUTF_PLAYING) {
                run.flags |= STAGERUN_SOUND;
            } else if ((n == c->minStage || n == c->minStage + 1) && player) {
                const float dx = player->x - run.hotspot.m[3][0];
                const float dz = player->z - run.hotspot.m[3][2];
                // Height is left out: dx 36 and dz 48 make 60.
                const float d = std::sqrt(dx * dx + dz * dz);
                // Between the two limits the flag keeps its last value, so a player moving about
                // one distance does not switch the sound on and off.
                if (d < SOUND_NEAR)
                    run.flags |= STAGERUN_SOUND;
                else if (d > SOUND_FAR)
                    run.flags &= ~STAGERUN_SOUND;
            } else {
                run.flags &= ~STAGERUN_SOUND;
            }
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
    // The default font is shared, so its scale is put back for the next text.
    ZoQFntSetScale(font, 1.0f, 1.0f);
}

VuVec ConstructionPlacement(Puzzle *c) {
    if (!c)
        return {0, 0, 0, 0};
    const ConstructionRun &cr = ConstructionRunOf(c);
    // An offset of 5 in y with a drop of -2 gives 3. The w of 0 marks a displacement, not a point.
    return {cr.offset[0], cr.offset[1] + cr.drop, cr.offset[2], 0};
}
