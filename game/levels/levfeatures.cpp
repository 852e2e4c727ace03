// Small questions about the level's features, their resets, and the light
// hand-off for lit models.
#include <cstring>

#include "LevelManager.h"
#include "game/creatures/gameaihooks.h"
#include "game/player/FPSPlayer.h"
#include "gcutscn.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/framework/lev.h"
#include "levconstruct.h"
#include "levelmgr_local.h"
#include "levshootable.h"
#include "game/framework/spline.h"
#include "zoerror.h"
#include "zorndr.h"
#include "zostring.h"

namespace {
Puzzle *Constructions() {
    return LevelWorld ? LevelWorld->controlLists.puzzles : nullptr;
}

// Starts at whichever node it is given, which lets FindRefOnlyConstruction search only the tail of
// the list. Case is ignored, unnamed entries are passed over, and a null name finds nothing.
Puzzle *FindFrom(Puzzle *c, const char *name) {
    for (; c && name; c = c->next)
        if (c->name && ZoStrICmp(c->name, name) == 0)
            return c;
    return nullptr;
}
} // namespace

// The first match wins, ignoring case. The pointer leads into the manager's own array, so changes
// made through it affect the live move.
LevelContextMove *LevelManager::FindContextMove(const char *name) {
    for (int i = 0; name && i < contextMoveCount; i++)
        if (contextMoves[i].name && ZoStrICmp(contextMoves[i].name, name) == 0)
            return &contextMoves[i];
    return nullptr;
}

void LevelManager::ResetContextMoves() {
    for (int i = 0; i < contextMoveCount; i++) {
        // Goes back to the state the move started with, which need not be enabled.
        contextMoves[i].enabled = contextMoves[i].initialEnabled;
        contextMoves[i].doneTimer = 0;
    }
    // The current move's message is set to 0 while the move is still known; the pointer is cleared
    // at the end of this method, and the message could not be reached after that.
    if (currentContextMove && currentContextMove->record &&
        currentContextMove->record->setMessage) {
        if (AIMessageBoard *board = GameAIMessageBoard())
            currentContextMove->messages[0] =
                AISysSetMessage(board, currentContextMove->record->setMessage,
                                currentContextMove->messages[0], 0.0f);
    }
    contextMoveBlend = 0;
    contextMoveIndex = -1;
    contextMoveCursor = 0;
    currentContextMove = nullptr;
}

// Returns the kind itself when the position lies in an exit area whose name contains the kind's
// word, so a water exit answers only for ELEMENT_WATER. An area with another word does not end the
// search, since areas may overlap. Kinds other than these three give 0.
int LevelManager::InExitAbilityArea(const VuVec &position, int kind) const {
    const char *word = kind == ELEMENT_CLIMB   ? "Climb"
                       : kind == ELEMENT_WATER ? "Water"
                       : kind == ELEMENT_FIRE  ? "Fire"
                                               : nullptr;
    if (!word)
        return 0;
    for (int i = 0; i < rayState.exitCount; i++) {
        const RuntimeSpline *s = rayState.exitAreas[i];
        if (s && SplinePointInside(s, &position) && s->name && ZoStrIStr(s->name, word))
            return kind;
    }
    return 0;
}

void LevelManager::ResetElementRays() {
    for (int i = 0; i < elementRayCount; i++)
        elementRays[i].flags &= ~ELEMENTRAY_USED;
}

CameraPoint *LevelManager::NextCameraPoint(int restart) {
    // The walk's position lives in the shared state and not in the caller, so only one walk can
    // run at a time.
    int &cursor = LevelMgr.cameraPointWalk;
    if (restart)
        cursor = 0;
    // The cursor keeps rising past the end, so the walk goes on giving null until it is restarted.
    // A restart returns the first point in the same call.
    const int i = cursor++;
    return i >= 0 && i < cameraPointCount ? &cameraPoints[i] : nullptr;
}

void LevelManager::ResetCameraPoints() {
    cameraPointCursor = 0;
    for (int i = 0; i < cameraPointCount; i++) {
        uint32_t &f = cameraPoints[i].flags;
        // Visibility is made to follow the active bit: an active point that was hidden shows
        // again, and an inactive one that was showing is hidden.
        f = (f & ~CAMPOINT_VISIBLE) | ((f & CAMPOINT_ACTIVE) ? CAMPOINT_VISIBLE : 0);
    }
}

Puzzle *LevelManager::FindConstruction(const char *name) {
    return FindFrom(Constructions(), name);
}

Puzzle *LevelManager::FindRefOnlyConstruction(const char *name) {
    Puzzle *c = Constructions();
    // The flag only decides where the search begins and is not tested again, so this relies on the
    // reference-only constructions standing after the others in the list.
    while (c && !(c->flags & PUZZLE_REFONLY))
        c = c->next;
    return FindFrom(c, name);
}

ShootableInstance *LevelManager::FindShootableInstance(const char *name) {
    for (int i = 0; name && i < shootableSize; i++)
        if (shootables[i].name && ZoStrICmp(shootables[i].name, name) == 0)
            return &shootables[i];
    return nullptr;
}

int IsConstructionBuilt(const Puzzle *c) {
    // No construction counts as built, so a caller waiting on one that does not exist is not held
    // up.
    if (!c)
        return 1;
    for (PuzzleStage *s = c->firstStage; s; s = s->next) {
        const StageRun &run = StageRunOf(s);
        // Only stages with a cut-scene instance can hold the answer back; a construction where no
        // stage has one counts as built.
        if (run.instance && !(run.flags & STAGERUN_BUILT))
            return 0;
    }
    return 1;
}

void LevelManager::ResetAllConstructions() {
    for (Puzzle *c = Constructions(); c; c = c->next)
        ResetConstruction(c);
}

int LevelManager::CollectTemplateConstructions(Puzzle **out, int capacity) const {
    int n = 0;
    // A null out array skips the walk and gives 0. The list's order is kept, and the walk ends
    // once capacity entries are stored.
    for (Puzzle *c = out ? Constructions() : nullptr; c && n < capacity; c = c->next)
        if (c->name && ZoStrNCmp(c->name, "TConst", 5) == 0)
            out[n++] = c;
    return n;
}

int StageNeedsButton(PuzzleStage *s) {
    if (!s || (s->flags & (STAGE_AUTO_A | STAGE_NO_BUTTON)))
        return 0;
    // Before its cut-scene plays, the button starts the build.
    const ZoGCutSceneInst *inst = StageRunOf(s).instance;
    // A stage with no instance at all also lands here and asks for the button.
    if (!inst || !(inst->flags & ZOGCUTF_PLAYING))
        return 1;
    if (int8_t(s->flags >> STAGE_COLOUR_SHIFT) == 7)
        return 0;
    // From here on the build is playing. Without this flag the button is needed for as long as it
    // plays.
    if (!(s->flags & STAGE_NO_HOLD))
        return 1;
    // A value of 0 means the button is needed only to start the build.
    if (s->noHoldValue == 0.0f)
        return 0;
    // With a value of 2, the button is still needed at 2.0 and can be let go just after.
    return instZoGCutSceneGetTimePlayed(inst) > s->noHoldValue ? 0 : 1;
}

// Needs the shootable instances to be in place already, because it matches the level's records
// against them. The count stays 0 until everything has matched, so after a failure
// BossVortexBreakable has nothing to walk.
void LevelManager::SetupBossVortices(PoolRecord *poolTop, uint32_t poolEnd) {
    bossVortexCount = 0;
    bossVortices = nullptr;
    int count = 0;
    for (const Shootable *r = LevelWorld ? LevelWorld->controlLists.shootables : nullptr; r;
         r = r->next)
        if (r->flags & SHOOT_BOSS_VORTEX)
            count++;
    if (count == 0)
        return;
    bossVortices = static_cast<ShootableInstance **>(
        LevelTake(poolTop, poolEnd, uint32_t(count) * sizeof(ShootableInstance *), 16));
    if (!bossVortices)
        return;
    int found = 0;
    // The limit on found keeps the writes inside the array, which was sized by records and not by
    // instances.
    for (int i = 0; i < shootableSize && found < count; i++) {
        ShootableInstance &s = shootables[i];
        if (s.record && (s.record->flags & SHOOT_BOSS_VORTEX))
            bossVortices[found++] = &s;
    }
    // Each BOSSVORTEX record must stand in the level as at least one instance.
    if (found != count) {
        ZoErrorProlog("levelmgr", __LINE__)("Mismatch in BossVortices");
        return;
    }
    bossVortexCount = count;
}

int LevelManager::BossVortexBreakable() {
    if (!thePlayer)
        return 0;
    const int kelo = int(thePlayer->keloCount);
    for (int i = 0; i < bossVortexCount; i++) {
        const ShootableInstance *v = bossVortices[i];
        if (!v)
            continue;
        // A vortex behind a standing HIDDEN shootable cannot be reached.
        const ShootableInstance *hidden =
            v->record && v->record->hidden ? FindShootableInstance(v->record->hidden) : nullptr;
        if (hidden && hidden->enabled)
            continue;
        // The kelo must exceed the health: a vortex with health 3 needs 4. One at 0 is already
        // gone and does not count.
        if (v->health > 0 && v->health < kelo)
            return 1;
    }
    return 0;
}
