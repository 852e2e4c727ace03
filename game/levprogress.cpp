// Level progress along the route's splines, the objective list, the
// level-complete test and the auto-pickup areas.
#include <cstring>

#include "CutSceneManager.h"
#include "LevelManager.h"
#include "TargetManager.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameaihooks.h"
#include "gamesys.h"
#include "lev.h"
#include "spline.h"
#include "unlock.h"
#include "zoerror.h"
#include "zomemblk.h"

namespace {
// Builds the level's progress, exclusion, completion and pickup splines into the level pool, and
// keeps the objective list in a block pool. The setup methods run first, each moving the pool top
// past what it used. Progress is one index running across all progress splines in name order, and
// Decompose turns it back into a spline and a local point for the other methods. Objectives form a
// doubly linked list that is filled, sorted by progress number and then advanced by item.
constexpr int GF_LEVEL_COMPLETE = 84;

// Takes the top rounded up to 4 bytes for n pointers; null when out of room.
RuntimeSpline **TakeArray(PoolRecord *poolTop, uint32_t poolEnd, int n) {
    // Rounding up keeps the pointers aligned: 0x1002 becomes 0x1004. The pool top only moves once
    // the array is known to fit.
    uint32_t top = (*poolTop + 3) & ~3u;
    if (top + n * sizeof(RuntimeSpline *) > poolEnd) {
        ZO_ERROR("level manager : out of level memory");
        return nullptr;
    }
    *poolTop = top + n * sizeof(RuntimeSpline *);
    return reinterpret_cast<RuntimeSpline **>(uintptr_t(top));
}

// Finds the splines whose names begin with the prefix and builds each; the
// ones that build are stored and counted.
RuntimeSpline **BuildAreas(const char *prefix, int sort, int rail, int closed, int noSegments,
                           PoolRecord *poolTop, uint32_t poolEnd, int32_t *count) {
    *count = 0;
    // Static, so all calls share this scratch; its contents matter only until the builds below
    // finish.
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    int n = SplineFindAll(LevelWorld ? LevelWorld->scene : nullptr, prefix, refs,
                          LEVELMGR_SPLINES_MAX);
    if (n <= 0 || !poolTop)
        return nullptr;
    // Name order decides which spline comes first in the overall progress index, so renaming
    // splines in the scene reorders progress.
    if (sort)
        SplineRefSortByName(refs, n);
    RuntimeSpline **array = TakeArray(poolTop, poolEnd, n);
    if (!array)
        return nullptr;
    // Spline data goes directly behind the pointer array, and the builder advances the cursor. The
    // pool top must be written back afterwards, or the next user would overwrite the splines.
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*poolTop));
    // Splines that fail to build leave no gap: the array has room for n, but only the first *count
    // entries are set.
    for (int i = 0; i < n; i++)
        if (RuntimeSpline *s = SplineBuild(&refs[i], rail, closed, noSegments, &cursor, 0.0f))
            array[(*count)++] = s;
    *poolTop = uint32_t(uintptr_t(cursor));
    return array;
}
} // namespace

void LevelManager::SetupLevelProgress(PoolRecord *poolTop, uint32_t poolEnd) {
    excludeAreas = BuildAreas("ExcludeLevelProgress", 0, 0, 1, 0, poolTop, poolEnd, &excludeCount);
    progressSplines = BuildAreas("LevelProgress", 1, 1, 0, 1, poolTop, poolEnd, &progressCount);
    progressTotal = 0;
    for (int i = 0; i < progressCount; i++)
        progressTotal += progressSplines[i]->count;
}

bool LevelManager::Decompose(int index, int *spline, int *local) const {
    // With splines of 10 and 5 points the total is 15. Index 12 gives spline 1, local 2, and index
    // 99 is clamped to 14, giving local 4. Callers rule out negative indices beforehand, as these
    // would pass straight through.
    if (index > progressTotal - 1)
        index = progressTotal - 1;
    for (int k = 0; k < progressCount; k++) {
        if (index < progressSplines[k]->count) {
            *spline = k;
            *local = index;
            return true;
        }
        index -= progressSplines[k]->count;
    }
    return false;
}

int LevelManager::UpdateLevelProgress(const VuVec &position, int last) {
    if (progressCount <= 0)
        return 0;
    for (int i = 0; i < excludeCount; i++)
        if (SplinePointInside(excludeAreas[i], &position))
            return last;
    // The search along a spline belongs to the spline module, which has none
    // yet: the index stays where it was.
    return last;
}

int LevelManager::StepBackProgress(int index, int n) const {
    if (index < 0 || progressCount <= 0)
        return index;
    int k, p;
    if (!Decompose(index, &k, &p))
        return -1;
    int base = 0;
    for (int i = 0; i < k; i++)
        base += progressSplines[i]->count;
    // Stepping back stops at the start of the current spline and doesn't cross into the previous
    // one. With splines of 10 and 5 points, index 12 less 1 is 11, but less 5 is 10.
    return base + (p - n > 0 ? p - n : 0);
}

void LevelManager::GetProgressFrame(VuMtx *out, int index) const {
    int k = 0, p = -1;
    if (index >= 0 && !Decompose(index, &k, &p))
        p = -1;
    // A negative index or a failed split falls back to the level's start matrix, or to identity
    // when no world is loaded.
    if (p < 0) {
        *out = LevelWorld ? LevelWorld->startMatrix : ZoMtxIdentityConst;
        return;
    }
    SplineGetFrameAtParam(progressSplines[k], out, 0, float(p));
}

void LevelManager::ClearObjectives() {
    for (ObjectiveNode *n = objectives.head; n;) {
        // The link is read before the node is freed, since the block may be reused afterwards.
        // Items belong to others and are not released.
        ObjectiveNode *next = n->next;
        if (LevelMgr.objectivePool)
            ZoMemBlkFree(LevelMgr.objectivePool, n);
        n = next;
    }
    objectives = {};
    currentObjective = nullptr;
}

// Appends at the tail and returns the new count. On failure the count comes back unchanged, which
// is how a caller can tell that nothing was added.
int LevelManager::AddObjective(void *item, int16_t kind, int16_t progress) {
    if (!LevelMgr.objectivePool) {
        ZoErrorProlog("BlockAllocator", __LINE__)("BLKNEW : not initialised");
        return objectives.count;
    }
    auto *n = static_cast<ObjectiveNode *>(ZoMemBlkAlloc(LevelMgr.objectivePool));
    if (!n) {
        // A level keeps to 64 objectives; one more is refused.
        ZO_WARNING("objective list full: %d nodes", LEVELMGR_OBJECTIVES);
        return objectives.count;
    }
    *n = {nullptr, objectives.tail, item, kind, progress};
    if (objectives.tail)
        objectives.tail->next = n;
    else
        objectives.head = n;
    objectives.tail = n;
    return ++objectives.count;
}

void LevelManager::SortObjectives() {
    // Exchange sort: a strictly smaller successor moves in front, so equal
    // numbers keep the order they were added in.
    bool moved = true;
    while (moved) {
        moved = false;
        // After a move n stays where it is and meets its next successor, so a large number travels
        // towards the tail in one pass: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. A further pass
        // without moves ends the sort.
        for (ObjectiveNode *n = objectives.head; n && n->next;) {
            ObjectiveNode *s = n->next;
            if (s->progress < n->progress) {
                // Unlink s, insert it before n.
                n->next = s->next;
                if (s->next)
                    s->next->prev = n;
                else
                    objectives.tail = n;
                // n->prev is still needed to relink the node before it, so it must not be
                // overwritten until that is done.
                s->prev = n->prev;
                s->next = n;
                if (n->prev)
                    n->prev->next = s;
                else
                    objectives.head = s;
                n->prev = s;
                moved = true;
            } else
                n = s;
        }
    }
    // Sorting also restarts progress through the list at the first objective.
    currentObjective = objectives.head;
    for (ObjectiveNode *n = objectives.head; n; n = n->next)
        ZO_DEBUGMSG("%d : %s", n->progress, "unknown");
}

void LevelManager::AdvanceObjective(const void *item) {
    for (ObjectiveNode *n = objectives.head; n; n = n->next)
        if (n->item == item) {
            // The current objective becomes the one after the matching item, whichever was current
            // before. Matching the last item leaves null, and an unknown item changes nothing.
            currentObjective = n->next;
            return;
        }
}

void LevelManager::SetupLevelComplete(PoolRecord *poolTop, uint32_t poolEnd) {
    levelCompleteMessage = nullptr;
    levelCompleteArea = nullptr;
    SplineRef ref{};
    if (!poolTop || !SplineFind(LevelWorld ? LevelWorld->scene : nullptr, "LevelComplete", &ref))
        return;
    uint32_t top = (*poolTop + 15) & ~15u;
    if (top >= poolEnd)
        return;
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
    levelCompleteArea = SplineBuild(&ref, 0, 1, 0, &cursor, 0.0f);
    *poolTop = uint32_t(uintptr_t(cursor));
}

int LevelManager::CheckLevelComplete(const VuVec &position) {
    // Tested before the flag, so a completion flagged during a cinematic stays pending until it
    // ends.
    if (TheCutSceneManager && TheCutSceneManager->CinematicBusy())
        return 0;
    if (GenFlags[GF_LEVEL_COMPLETE]) {
        // The flag is consumed here, so one setting reports completion once.
        GenFlags[GF_LEVEL_COMPLETE] = 0;
        return 1;
    }
    // Being inside the area is not enough: the target count there must also be zero. Otherwise the
    // message board can still report completion.
    if (levelCompleteArea && SplinePointInside(levelCompleteArea, &position) &&
        TargetManager::CountTargetsInArea(levelCompleteArea, 1) == 0)
        return 1;
    AIMessageBoard *board = GameAIMessageBoard();
    if (!board)
        return 0;
    return AISysGetMessage(board, "LevelComplete", static_cast<AIMessage *>(levelCompleteMessage)) >
                   0.0f
               ? 1
               : 0;
}

void LevelManager::SetupAutoPickupAreas(PoolRecord *poolTop, uint32_t poolEnd) {
    autoPickupAreas = BuildAreas("AutoPickup", 0, 0, 1, 0, poolTop, poolEnd, &autoPickupCount);
}

int LevelManager::InAutoPickupArea(const VuVec &position) const {
    // Areas may overlap, as the first hit settles the answer; with no areas the result is 0.
    for (int i = 0; i < autoPickupCount; i++)
        if (SplinePointInside(autoPickupAreas[i], &position))
            return 1;
    return 0;
}

void LevelManager::LoadCollectedCounts() {
    // Loaded words are cleared again by the reset that follows; see Reset.
    std::memset(collected[0], 0, sizeof collected[0]);
}
