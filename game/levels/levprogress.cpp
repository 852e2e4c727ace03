// Level progress along the route's splines, the objective list, the
// level-complete test and the auto-pickup areas.
#include <cstring>

#include "game/cutscene/CutSceneManager.h"
#include "game/framework/DebugSettings.h"
#include "LevelManager.h"
#include "levelmgr_local.h"
#include "game/world/TargetManager.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/creatures/gameaihooks.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/levcontrol.h"
#include "levshootable.h"
#include "game/framework/spline.h"
#include "game/framework/unlock.h"
#include "zoerror.h"
#include "zomemblk.h"

namespace {
// Both are indices into GenFlags. CheckLevelComplete clears the first once it has acted on it; the
// second is only read here and switches the debug drawing on.
constexpr int GF_LEVEL_COMPLETE = 84, GF_RENDER_LEVEL_PROGRESS = 11;

// The result is never null: an unlisted kind gives "unknown", and a missing name or a ray without
// a record gives an empty string, so SortObjectives can pass it straight to a %s.
const char *ObjectiveName(const ObjectiveNode *n) {
    const char *name = nullptr;
    // The item pointer carries no type, so each cast relies on AddObjective having been given the
    // kind that matches the item.
    switch (n->kind) {
    case OBJECTIVE_SHOOTABLE:
        name = static_cast<const Shootable *>(n->item)->name;
        break;
    case OBJECTIVE_ELEMENTRAY: {
        const AbilityPlace *a = static_cast<const ElementRay *>(n->item)->record;
        name = a ? a->name : nullptr;
        break;
    }
    case OBJECTIVE_CONSTRUCTION:
        name = static_cast<const Puzzle *>(n->item)->name;
        break;
    default:
        return "unknown";
    }
    return name ? name : "";
}

} // namespace

void LevelManager::SetupLevelProgress(PoolRecord *poolTop, uint32_t poolEnd) {
    excludeAreas =
        LevelBuildAreas("ExcludeLevelProgress", 0, 0, 1, 0, poolTop, poolEnd, &excludeCount);
    progressSplines =
        LevelBuildAreas("LevelProgress", 1, 1, 0, 1, poolTop, poolEnd, &progressCount);
    // The sum of all point counts fixes the range of a progress index. Splines of 10 and 5 points
    // give 15, so indices run from 0 to 14.
    progressTotal = 0;
    for (int i = 0; i < progressCount; i++)
        progressTotal += progressSplines[i]->count;
}

// Turns a route-wide index into a spline and a point on it by taking off each spline's count in
// turn. With splines of 10 and 5 points, index 12 passes the first, leaves 2 and comes out as
// spline 1, point 2. On false the outputs are untouched.
bool LevelManager::Decompose(int index, int *spline, int *local) const {
    // An index past the end is held at the last point, so 99 on a route of 15 points becomes 14.
    // Negative indices are not raised; the callers sort those out first.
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

// Follows the position along the route, starting from the previous result. Without splines it
// returns 0, inside an exclude area it returns the previous value unchanged, and when the tracking
// finds no segment it returns -1.
int LevelManager::UpdateLevelProgress(const VuVec &position, int last) {
    if (progressCount <= 0)
        return 0;
    for (int i = 0; i < excludeCount; i++)
        if (SplinePointInside(excludeAreas[i], &position))
            return last;
    int k = 0, local = last;
    // A negative previous value means no known place, so tracking starts on the first spline with
    // -1 as its local point.
    if (last >= 0 && !Decompose(last, &k, &local)) {
        k = 0;
        local = -1;
    }
    int point = SplineTrackSegment(progressSplines[k], &position, local);
    // Reaching the last point of a spline is the one way on to the next. The next spline is tried
    // from its point 0 and taken only if tracking succeeds there; otherwise the end point of the
    // present one stands.
    if (point >= 0 && point >= progressSplines[k]->count - 1 && k + 1 < progressCount) {
        int next = SplineTrackSegment(progressSplines[k + 1], &position, 0);
        if (next >= 0) {
            k++;
            point = next;
        }
    }
    int result = -1;
    // The inverse of Decompose: the counts of the splines already passed are added back. Point 2
    // on the second spline, after one of 10 points, gives 12.
    if (point >= 0) {
        result = point;
        for (int i = 0; i < k; i++)
            result += progressSplines[i]->count;
    }
    if (GenFlags[GF_RENDER_LEVEL_PROGRESS]) {
        const struct {
            int index;
            int colour;
        } marks[2] = {{result, 0x00ff00}, {StepBackProgress(result, 3), 0xff0000}};
        for (const auto &mark : marks) {
            VuMtx frame;
            GetProgressFrame(&frame, mark.index);
            DebugDrawMarker(&frame, mark.colour, 1, 2, 1.0f, 2500.0f);
            const VuVec at = {frame.m[3][0], frame.m[3][1], frame.m[3][2], 1};
            DebugDrawLine(&at, &position, mark.colour, 1, 2, 2500.0f);
        }
    }
    return result;
}

// Steps back n points but stops at the start of the same spline. With 10 and 5 points, index 12
// less 3 is held at point 0 of the second spline and returns 10, not 9.
int LevelManager::StepBackProgress(int index, int n) const {
    if (index < 0 || progressCount <= 0)
        return index;
    int k, p;
    if (!Decompose(index, &k, &p))
        return -1;
    int base = 0;
    for (int i = 0; i < k; i++)
        base += progressSplines[i]->count;
    return base + (p - n > 0 ? p - n : 0);
}

void LevelManager::GetProgressFrame(VuMtx *out, int index) const {
    int k = 0, p = -1;
    if (index >= 0 && !Decompose(index, &k, &p))
        p = -1;
    // No usable point, as with a progress of -1, falls back to the level's start matrix, or to
    // identity when no level is loaded.
    if (p < 0) {
        *out = LevelWorld ? LevelWorld->startMatrix : ZoMtxIdentityConst;
        return;
    }
    SplineGetFrameAtParam(progressSplines[k], out, 0, float(p));
}

void LevelManager::ClearObjectives() {
    for (ObjectiveNode *n = objectives.head; n;) {
        // The link is read before the node goes back to the pool, since its memory must not be
        // touched afterwards.
        ObjectiveNode *next = n->next;
        if (LevelMgr.objectivePool)
            ZoMemBlkFree(LevelMgr.objectivePool, n);
        n = next;
    }
    objectives = {};
    currentObjective = nullptr;
}

// Appends at the tail and returns the new count. On failure the unchanged count comes back, so a
// caller sees a refusal only by comparing it with the count before.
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
        // Neighbours are compared and relinked in place. After a swap n stays put and meets its
        // new successor, so a large number travels towards the tail in one pass; passes repeat
        // until none moves anything.
        for (ObjectiveNode *n = objectives.head; n && n->next;) {
            ObjectiveNode *s = n->next;
            if (s->progress < n->progress) {
                // Unlink s, insert it before n.
                n->next = s->next;
                if (s->next)
                    s->next->prev = n;
                else
                    objectives.tail = n;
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
    currentObjective = objectives.head;
    // A ray whose shootable carries no objective of its own brings it in,
    // just ahead of the ray, once.
    for (ObjectiveNode *n = objectives.head; n; n = n->next) {
        if (n->kind != OBJECTIVE_ELEMENTRAY)
            continue;
        const ShootableInstance *target = static_cast<ElementRay *>(n->item)->shootable;
        Shootable *record = target ? target->record : nullptr;
        // Non-zero progress bits mean that the shootable already has an objective of its own.
        if (!record || (record->flags & SHOOT_PROGRESS_MASK) != 0)
            continue;
        auto *s = static_cast<ObjectiveNode *>(ZoMemBlkAlloc(LevelMgr.objectivePool));
        if (!s) {
            ZO_WARNING("objective list full: %d nodes", LEVELMGR_OBJECTIVES);
            break;
        }
        *s = {n, n->prev, record, OBJECTIVE_SHOOTABLE, n->progress};
        if (n->prev)
            n->prev->next = s;
        else
            objectives.head = s;
        n->prev = s;
        objectives.count++;
        // Setting the progress bits to 1 marks the record as listed, so a second ray at the same
        // shootable, or another sort, does not add it again. The node itself takes its order
        // number from the ray.
        record->flags = (record->flags & ~SHOOT_PROGRESS_MASK) | 1;
    }
    currentObjective = objectives.head;
    // Printed while the loader keeps debug messages quiet too.
    const int quiet = ZoDebugMsgQuiet;
    ZoDebugMsgQuiet = 0;
    for (ObjectiveNode *n = objectives.head; n; n = n->next)
        ZO_DEBUGMSG("%d : %s", n->progress, ObjectiveName(n));
    ZoDebugMsgQuiet = quiet;
}

// Moves on to the objective after the given item, wherever the current one stands. An item that is
// not in the list changes nothing, and finishing the last objective leaves the current one null.
void LevelManager::AdvanceObjective(const void *item) {
    for (ObjectiveNode *n = objectives.head; n; n = n->next)
        if (n->item == item) {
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
    // Rounds the pool top up to 16 bytes, so 0x1004 becomes 0x1010. SplineBuild then moves the
    // cursor past what it used, and that becomes the new top.
    uint32_t top = (*poolTop + 15) & ~15u;
    if (top >= poolEnd)
        return;
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
    levelCompleteArea = SplineBuild(&ref, 0, 1, 0, &cursor, 0.0f);
    *poolTop = uint32_t(uintptr_t(cursor));
}

// Three things can end the level: the general flag, standing in the completion area with no
// targets counted there, or a "LevelComplete" message with a value above zero.
int LevelManager::CheckLevelComplete(const VuVec &position) {
    // Tested before the flag is read, so a request raised during a cinematic stays pending until
    // it is over.
    if (TheCutSceneManager && TheCutSceneManager->CinematicBusy())
        return 0;
    if (GenFlags[GF_LEVEL_COMPLETE]) {
        // Cleared as it is read, so one request reports completion once.
        GenFlags[GF_LEVEL_COMPLETE] = 0;
        return 1;
    }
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
    autoPickupAreas = LevelBuildAreas("AutoPickup", 0, 0, 1, 0, poolTop, poolEnd, &autoPickupCount);
}

int LevelManager::InAutoPickupArea(const VuVec &position) const {
    for (int i = 0; i < autoPickupCount; i++)
        if (SplinePointInside(autoPickupAreas[i], &position))
            return 1;
    return 0;
}

void LevelManager::LoadCollectedCounts() {
    // Loaded words are cleared again by the reset that follows; see Reset.
    std::memset(collected[0], 0, sizeof collected[0]);
}

void LevelManager::DrawLevelProgressDebug() {
    if (!GenFlags[GF_RENDER_LEVEL_PROGRESS])
        return;
    for (int i = 0; i < excludeCount; i++)
        SplineDebugDraw(excludeAreas[i], 0x0000ff, 0x00ffff, 1, 2, 0.2f);
    for (int i = 0; i < progressCount; i++) {
        SplineDebugDraw(progressSplines[i], 0xff00ff, 0xffff00, 1, 2, 0.2f);
        DebugDrawCross(&progressSplines[i]->points[0], 0x00ff00, 1, 2, 2.0f, 2500.0f);
    }
}
