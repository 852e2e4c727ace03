// Ability edges (walls of spline pairs that only some heroes may cross),
// context moves and context camera areas built from the level's CONTROL
// blocks, and the no-radar areas' hold on the radar window.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/framework/debugdraw.h"
#include "game/player/FPSPlayer.h"
#include "LevelManager.h"
#include "game/world/TargetManager.h"
#include "game/creatures/gameaihooks.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levconstruct.h"
#include "game/framework/levcontrol.h"
#include "levelmgr_local.h"
#include "levshootable.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/world/terrchar.h"
#include "zostring.h"

namespace {
// Turns named splines and control records into runtime arrays in the level pool, then tests the
// player and movers against them. The Setup methods take an array, build splines behind it through
// a cursor and commit that cursor. UpdateContextMoves chooses the current context move and
// ApplyContextMove turns it into a frame; they share currentContextMove and contextMoveBlend,
// which stays 0 until the player has reached the move's point or line. CrossAbilityEdges hands
// edges to the terrain crossing test, and AbilityEdgeStopped finds the record of an edge.
// UpdateRadarZones closes the radar window and later restores it.
constexpr int GF_RENDER_CONTEXT_MOVEMENT = 14;
constexpr int GF_CONTEXT_SPLINE_CENTRE = 18;
constexpr int GF_NO_AUTO_STRAFFE = 27;
constexpr int GF_DRAW_EDGE_COLLISION = 34;
// The mover's abilities, in its terrain record's flag word.
constexpr uint64_t MOVER_CLIMBING = 0x400000000ull, MOVER_WATER = 0x800000000ull,
                   MOVER_FIRE = 0x1000000000ull;
constexpr float EDGE_STOP_SECONDS = 2.0f;
constexpr float POINT_REACHED_SQ = 0.09f; // 0.3 units
const VuVec kUp = {0, 1, 0, 0};
constexpr int PUZZLE_WORD_LEN = 6; // "Puzzle"
constexpr int SHOOT_WORD_LEN = 5;  // "Shoot"

struct EdgeNameFlag {
    const char *word;
    uint64_t flag;
};
constexpr EdgeNameFlag EdgeWords[] = {{"Damage", EDGE_DAMAGE},
                                      {"OnlyWater", EDGE_ONLY_WATER},
                                      {"OnlyFire", EDGE_ONLY_FIRE},
                                      {"NotWater", EDGE_NOT_WATER},
                                      {"NotFire", EDGE_NOT_FIRE}};

// The "...A*" spline with its "...B*" partner as one edge; null when the
// first has fewer than two points or the partner another point count.
EdgeSpline *BuildPaired(const SplineRef &a, const char *patternA, const char *patternB,
                        uint8_t **cursor) {
    // The length tests protect both fixed buffers: the name must fit rest, and rest with patternB
    // must fit nameB. A name "EdgeA_7" leaves "_7" and looks for "EdgeB_7". When the name is too
    // long, does not match or has no partner spline, partner stays null and the edge is built from
    // the first spline alone.
    char rest[96] = {}, nameB[128];
    const char *name = SplineRefGetSpline(&a);
    SplineRef b{};
    const SplineRef *partner = nullptr;
    if (name && std::strlen(name) < sizeof rest && ZoStrMatchWildcard(patternA, name, rest) == 0 &&
        std::strlen(rest) + std::strlen(patternB) < sizeof nameB) {
        ZoStrExpandWildcard(nameB, patternB, rest);
        if (SplineFind(LevelScene(), nameB, &b))
            partner = &b;
    }
    return SplineBuildPair(&a, partner, cursor);
}

AbilityEdge *TakeEdges(PoolRecord *poolTop, uint32_t poolEnd, int n) {
    return n > 0 ? static_cast<AbilityEdge *>(
                       LevelTake(poolTop, poolEnd, n * sizeof(AbilityEdge), 16))
                 : nullptr;
}

RuntimeSpline *BuildSpline(const char *name, int closed, float margin, uint8_t **cursor) {
    SplineRef ref{};
    if (!name || !SplineFind(LevelScene(), name, &ref))
        return nullptr;
    return SplineBuild(&ref, 0, closed, 0, cursor, margin);
}

float MessageValue(const char *name, AIMessage **cache) {
    AIMessageBoard *board = GameAIMessageBoard();
    // Without a board or a name the value reads as 0, so a caller that waits for 0 sees a match.
    // The message found is kept in the caller's cache and given to the next lookup.
    if (!board || !name)
        return 0;
    *cache = AISysFindMessage(board, name, *cache);
    return AISysGetMessage(board, name, *cache);
}

void SetMessage(const char *name, AIMessage **cache, float value) {
    if (AIMessageBoard *board = name ? GameAIMessageBoard() : nullptr)
        *cache = AISysSetMessage(board, name, *cache, value);
}

// Whether the edge stops this mover now: the element walkers pass their
// own edges, and a linked shootable's fall or construction's build opens it.
bool EdgeBlocks(const AbilityEdge &e, uint64_t mover) {
    const bool water = (mover & MOVER_WATER) != 0, fire = (mover & MOVER_FIRE) != 0;
    if (((e.flags & EDGE_NOT_WATER) && water) || ((e.flags & EDGE_NOT_FIRE) && fire))
        return false;
    // An Only edge stops just the movers that have the ability: with EDGE_ONLY_WATER a mover
    // without the water bit passes here, while one with it goes on to the tests below. An edge
    // with both Only flags can stop only a mover that has both bits.
    if (((e.flags & EDGE_ONLY_WATER) && !water) || ((e.flags & EDGE_ONLY_FIRE) && !fire))
        return false;
    if (e.shootable && !e.shootable->enabled)
        return false;
    return !(e.construction && IsConstructionBuilt(e.construction));
}

VuVec Sub(const VuVec &a, const VuVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0};
}
float Dot3(const VuVec &a, const VuVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
VuVec Along(const VuVec &p, const VuVec &d, float s) {
    return {p.x + d.x * s, p.y + d.y * s, p.z + d.z * s, 1};
}
// The horizontal unit direction of v; false when it has none.
bool Flat(const VuVec &v, VuVec *out) {
    // Only x and z count: (3, 7, 4) gives l2 25, k 0.2 and the result (0.6, 0, 0.8). The negated
    // test also turns away a NaN. On false *out is not written, so the caller must not read it.
    const float l2 = v.x * v.x + v.z * v.z;
    if (!(l2 > 0))
        return false;
    const float k = 1.0f / std::sqrt(l2);
    *out = {v.x * k, 0, v.z * k, 0};
    return true;
}
// Rows X = up x Z, the world up, Z and the position.
void FacingFrame(const VuVec &z, const VuVec &at, VuMtx *out) {
    // For up (0, 1, 0) and a horizontal Z the cross product comes to (z.z, 0, -z.x). The rows are
    // orthonormal only if z is a horizontal unit vector, such as Flat gives.
    const VuVec x = {z.z, 0, -z.x, 0};
    *out = ZoMtxIdentityConst;
    for (int c = 0; c < 3; c++) {
        out->m[0][c] = (&x.x)[c];
        out->m[1][c] = (&kUp.x)[c];
        out->m[2][c] = (&z.x)[c];
        out->m[3][c] = (&at.x)[c];
    }
    out->m[3][3] = 1;
}
VuVec RowOf(const VuMtx &m, int r) {
    return {m.m[r][0], m.m[r][1], m.m[r][2], r == 3 ? 1.0f : 0.0f};
}
VuVec PointAt(const RuntimeSpline *s, float t) {
    VuVec p{};
    SplineGetPosAtParam(s, &p, 0, t);
    p.w = 1;
    return p;
}
void RiseBlend(float *blend) {
    *blend += FrameTiming.dt;
    // ApplyContextMove scales an offset by 1 - blend, which would change sign if the blend passed
    // 1.
    if (*blend > 1.0f)
        *blend = 1.0f;
}
// An Interest point's target: a box of 2 units round the point, at it.
void LayOutInterestTarget(FeatureTarget *t, const VuVec &point) {
    *t = FeatureTarget{};
    t->matrix = ZoMtxIdentityConst;
    t->matrix.m[3][0] = point.x;
    t->matrix.m[3][1] = point.y;
    t->matrix.m[3][2] = point.z;
    t->boxMin = {point.x - 1, point.y - 1, point.z - 1};
    t->boxMax = {point.x + 1, point.y + 1, point.z + 1};
    Target &g = t->target;
    g.radius = g.radiusSq = g.verticalScale = 1.0f;
    g.maxAimRange = 160.0f;
    g.flags = 0x2 | 0x10 | 0x8000;
    // The target points into its own FeatureTarget, so the record must stay at its address once
    // laid out: the pointers in a copy would still lead to the old one. SetupContextMoves
    // therefore lays the targets out in place in the pool.
    g.boundsMin = &t->boxMin;
    g.boundsMax = &t->boxMax;
    g.matrix = &t->matrix;
}
} // namespace

void LevelManager::SetupAbilityEdges(PoolRecord *poolTop, uint32_t poolEnd) {
    currentEdge = nullptr;
    edgeTimer = 0;
    abilityEdgeCount = wallEdgeCount = 0;
    abilityEdges = wallEdges = nullptr;
    if (!poolTop)
        return;
    // One scratch array serves the ability edges and then the wall edges, so the first refs must
    // be built into edges before the second search overwrites them.
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    int n = 0;
    // The three searches fill refs one behind the other, and a ref's index later tells which
    // search found it. With 3 EdgeA, 2 fire and 1 water splines, 0 to 2 are pairs with flags from
    // their names, 3 and 4 get EDGE_NOT_FIRE, and 5 gets EDGE_NOT_WATER. Changing the order of the
    // searches changes these ranges.
    const int edgesA = SplineFindAll(LevelScene(), "EdgeA", refs, LEVELMGR_SPLINES_MAX);
    n = edgesA;
    const int fire =
        SplineFindAll(LevelScene(), "EnterAbilityFire", refs + n, LEVELMGR_SPLINES_MAX - n);
    n += fire;
    n += SplineFindAll(LevelScene(), "EnterAbilityWater", refs + n, LEVELMGR_SPLINES_MAX - n);
    abilityEdges = TakeEdges(poolTop, poolEnd, n);
    if (n > 0 && !abilityEdges)
        return;
    auto *cursor = LevelCursor(poolTop);
    for (int i = 0; i < n; i++) {
        AbilityEdge e{};
        if (i < edgesA) {
            e.edge = BuildPaired(refs[i], "EdgeA*", "EdgeB*", &cursor);
            const char *name = SplineRefGetSpline(&refs[i]);
            for (const EdgeNameFlag &w : EdgeWords)
                if (name && ZoStrIStr(name, w.word))
                    e.flags |= w.flag;
            // The whole rest of the spline's name after the word goes to the lookup:
            // "EdgeA_ShootBarrel" asks for the shootable "Barrel".
            if (const char *p = name ? ZoStrIStr(name, "Shoot") : nullptr)
                e.shootable = FindShootableInstance(p + SHOOT_WORD_LEN);
            if (const char *p = name ? ZoStrIStr(name, "Puzzle") : nullptr)
                e.construction = FindConstruction(p + PUZZLE_WORD_LEN);
        } else {
            e.edge = SplineBuildPair(&refs[i], nullptr, &cursor);
            e.flags = i < edgesA + fire ? EDGE_NOT_FIRE : EDGE_NOT_WATER;
        }
        // An edge that was not built takes no place, so the array stays dense and abilityEdgeCount
        // can be lower than the n places taken.
        if (!e.edge)
            continue;
        if (e.flags & EDGE_DAMAGE) // the terrain movement hurts the player at such a wall
            e.edge->classFlags |= EDGECLASS_HURTS;
        abilityEdges[abilityEdgeCount++] = e;
    }
    *poolTop = uint32_t(uintptr_t(cursor));
    // The pool top was moved past the edge splines just above, because the wall array is taken
    // from there and would otherwise overlap them.
    const int walls = SplineFindAll(LevelScene(), "WallEdgeA", refs, LEVELMGR_SPLINES_MAX);
    wallEdges = TakeEdges(poolTop, poolEnd, walls);
    if (walls > 0 && !wallEdges)
        return;
    cursor = LevelCursor(poolTop);
    for (int i = 0; i < walls; i++)
        if (EdgeSpline *edge = BuildPaired(refs[i], "WallEdgeA*", "WallEdgeB*", &cursor))
            wallEdges[wallEdgeCount++] = {edge, EDGE_WALL, nullptr, nullptr};
    LevelCommit(poolTop, poolEnd, cursor, "SetupAbilityEdges");
}

void LevelManager::SetupContextMoves(PoolRecord *poolTop, uint32_t poolEnd) {
    contextMoveCount = 0;
    contextMoves = nullptr;
    int n = 0;
    for (ContextMove *r = LevelWorld ? LevelWorld->controlLists.contextMoves : nullptr; r;
         r = r->next)
        n++;
    if (n <= 0)
        return;
    contextMoves = static_cast<LevelContextMove *>(
        LevelTake(poolTop, poolEnd, n * sizeof(LevelContextMove), 16));
    if (!contextMoves)
        return;
    // The zeros are defaults that the code below relies on: a record that fits neither the point
    // nor the corridor form keeps initialEnabled 0, and a move without Interest targets keeps a
    // null array and a count of 0.
    std::memset(static_cast<void *>(contextMoves), 0, n * sizeof(LevelContextMove));
    auto *cursor = LevelCursor(poolTop);
    int i = 0;
    for (ContextMove *r = LevelWorld->controlLists.contextMoves; r; r = r->next, i++) {
        LevelContextMove &m = contextMoves[i];
        m.name = r->name;
        m.record = r;
        m.interestIndex = -1;
        m.bounds = BuildSpline(r->bounds, 1, 2.0f, &cursor);
        m.front = BuildSpline(r->front, r->closed, 0.0f, &cursor);
        m.back = BuildSpline(r->back, r->closed, 0.0f, &cursor);
        m.point = BuildSpline(r->point, 0, 0.0f, &cursor);
        m.interest = BuildSpline(r->interest, 0, 0.0f, &cursor);
        m.centre = BuildSpline(r->centre, r->closed, 0.0f, &cursor);
        m.target = BuildSpline(r->target, 1, 0.0f, &cursor);
        m.targetShootable = FindShootableInstance(r->targetShootable);
        SplineRef edge{};
        if (r->edge && SplineFind(LevelScene(), r->edge, &edge))
            m.edge = SplineBuildPair(&edge, nullptr, &cursor);
        if (m.interest && m.interest->count > 1) {
            // The splines built so far lie beyond the pool top, which the cursor does not move by
            // itself. Committing first keeps LevelTake from giving out their memory, and the
            // cursor must then be read again so that later splines go behind the targets.
            LevelCommit(poolTop, poolEnd, cursor, "SetupContextMoves");
            // This n hides the record count, which is still needed after the loop. Interest point
            // 0 gets no target: 4 points give 3 targets, at points 1 to 3.
            const int n = m.interest->count - 1;
            m.interestTargets = static_cast<FeatureTarget *>(
                LevelTake(poolTop, poolEnd, n * sizeof(FeatureTarget), 16));
            cursor = LevelCursor(poolTop);
            if (m.interestTargets) {
                m.interestCount = n;
                for (int k = 0; k < n; k++)
                    LayOutInterestTarget(&m.interestTargets[k], m.interest->points[k + 1]);
            }
        }
        // Both branches require bounds, so a move that starts enabled has an outline for
        // UpdateContextMoves to test. The point form goes by the name in the record: a point that
        // is named but not built still makes the move CONTEXT_POINT, with initialEnabled 0.
        if (m.bounds && r->point) {
            m.kind = CONTEXT_POINT;
            m.initialEnabled = m.point ? r->active : 0;
        } else if (m.bounds && m.front && m.back) {
            m.kind = CONTEXT_CORRIDOR;
            m.initialEnabled = r->active;
        }
        // A centre sets the kind but does not enable anything: the move keeps the state from the
        // branches above, and loses it if the centre spline was not built.
        if (r->centre) {
            m.kind = CONTEXT_CENTRE;
            if (!m.centre)
                m.initialEnabled = 0;
        }
        m.enabled = m.initialEnabled;
    }
    contextMoveCount = n;
    LevelCommit(poolTop, poolEnd, cursor, "SetupContextMoves");
}

void LevelManager::SetupContextCameras(PoolRecord *poolTop, uint32_t poolEnd) {
    contextCameraCount = 0;
    contextCameras = nullptr;
    int n = 0;
    for (ContextCamera *r = LevelWorld ? LevelWorld->controlLists.contextCameras : nullptr; r;
         r = r->next)
        n++;
    if (n <= 0)
        return;
    contextCameras = static_cast<ContextCameraArea *>(
        LevelTake(poolTop, poolEnd, n * sizeof(ContextCameraArea), 16));
    if (!contextCameras)
        return;
    auto *cursor = LevelCursor(poolTop);
    for (ContextCamera *r = LevelWorld->controlLists.contextCameras; r; r = r->next) {
        RuntimeSpline *area = BuildSpline(r->bounds, 1, 0.0f, &cursor);
        // A record without an area is dropped, so the count can end below n. A missing path does
        // not drop it: the pointer stays null and the field after it becomes 1.
        if (!area)
            continue;
        RuntimeSpline *path = BuildSpline(r->spline, r->closed, 0.0f, &cursor);
        contextCameras[contextCameraCount++] = {r->name, area, path, path ? 0 : 1, r};
    }
    LevelCommit(poolTop, poolEnd, cursor, "SetupContextCameras");
}

void LevelManager::UpdateContextMoves() {
    if (contextMoveCount <= 0 || !thePlayer)
        return;
    const VuVec &pos = thePlayer->Position();
    LevelContextMove *before = currentContextMove;
    if (!currentContextMove) {
        // While no move is current, one candidate is tested per call and the cursor goes round the
        // array. With 5 moves it can take 5 calls to notice that the player has entered one, and
        // where outlines overlap the cursor's place decides which is taken.
        if (contextMoveCursor >= contextMoveCount)
            contextMoveCursor = 0;
        LevelContextMove &m = contextMoves[contextMoveCursor];
        if (m.enabled && SplinePointInside(m.bounds, &pos)) {
            currentContextMove = &m;
            contextMoveIndex = contextMoveCursor;
        }
        if (++contextMoveCursor >= contextMoveCount)
            contextMoveCursor = 0;
    } else if (!currentContextMove->enabled ||
               !SplinePointInside(currentContextMove->bounds, &pos)) {
        currentContextMove = nullptr;
        contextMoveIndex = -1;
    }
    LevelContextMove *m = currentContextMove;
    // The start condition is tested on every call, so a message that changes away from the wanted
    // value also drops a move already running. The cache slots are fixed: 0 for the message set, 1
    // for the start and 2 for the end.
    if (m && m->record->waitStartMessage &&
        int(MessageValue(m->record->waitStartMessage, &m->messages[1])) !=
            m->record->waitStartValue) {
        SetMessage(m->record->setMessage, &m->messages[0], 0.0f);
        currentContextMove = m = nullptr;
        contextMoveIndex = -1;
    }
    // With the old blend left in place, ApplyContextMove would treat the next move as already
    // reached and skip the approach to it.
    if (before && !m)
        contextMoveBlend = 0;
    if (!m)
        return;
    const ContextMove *r = m->record;
    bool done = false;
    if (r->waitEndMessage) {
        // An end message finishes the move on this same call, since doneTimer is put at 1 and
        // passes the limit below. The other endings must hold until the added frame times reach 1,
        // and one call without them starts the count again.
        if (int(MessageValue(r->waitEndMessage, &m->messages[2])) == r->waitEndValue) {
            done = true;
            m->doneTimer = 1.0f;
        }
    } else if (m->kind != CONTEXT_POINT) {
        // With a linked shootable only its enabled field counts; otherwise the bounds and the
        // target area, if there is one, must both be free of targets. A CONTEXT_POINT without an
        // end message is not finished here.
        done = m->targetShootable
                   ? m->targetShootable->enabled == 0
                   : TargetManager::CountTargetsInArea(m->bounds, 1) == 0 &&
                         (!m->target || TargetManager::CountTargetsInArea(m->target, 1) == 0);
    }
    if (done) {
        m->doneTimer += FrameTiming.dt;
        if (m->doneTimer >= 1.0f)
            m->enabled = 0;
    } else {
        m->doneTimer = 0;
    }
    // Comes after the timer, so the call that disables the move already writes 0 in place of
    // setValue. The move stays current until the next call, where the enabled test drops it and
    // the blend is cleared.
    SetMessage(r->setMessage, &m->messages[0], m->enabled ? float(r->setValue) : 0.0f);
    if (m->enabled && !m->ownTargetsOff && TheTargetManager)
        for (int i = 0; i < m->interestCount; i++)
            TheTargetManager->AddTarget(&m->interestTargets[i].target);
}

void LevelManager::CrossAbilityEdges(const VuVec *boxMin, const VuVec *boxMax,
                                     const TerrChar *mover) {
    // A null mover counts as one without abilities. A climbing mover is tested against the wall
    // edges instead of the ability edges, other movers against the ability edges alone, and the
    // current move's own edge is tested for both.
    const uint64_t abilities = mover ? mover->flags : 0;
    const bool draw = GenFlags[GF_DRAW_EDGE_COLLISION] && DebugSettings.draw;
    auto test = [&](const EdgeSpline *e, int colour) {
        TerrCharEdgeCrossing(e, boxMin, boxMax);
        if (draw)
            EdgeSplineDebugDraw(e, colour, 0xff00ff, 0, 3);
    };
    if (!(abilities & MOVER_CLIMBING)) {
        for (int i = 0; i < abilityEdgeCount; i++)
            if (abilityEdges[i].edge && EdgeBlocks(abilityEdges[i], abilities))
                test(abilityEdges[i].edge, 0xffffff);
    } else {
        for (int i = 0; i < wallEdgeCount; i++)
            if (wallEdges[i].edge)
                test(wallEdges[i].edge, 0xffff00);
    }
    if (currentContextMove && currentContextMove->edge)
        test(currentContextMove->edge, 0xff00);
}

void LevelManager::AbilityEdgeStopped(const EdgeSpline *spline) {
    AbilityEdge *found = nullptr;
    // Edges are matched by address, so spline must be the very pointer that CrossAbilityEdges
    // passed on.
    for (int i = 0; i < abilityEdgeCount && !found; i++)
        if (abilityEdges[i].edge == spline)
            found = &abilityEdges[i];
    for (int i = 0; i < wallEdgeCount && !found; i++)
        if (wallEdges[i].edge == spline)
            found = &wallEdges[i];
    if (!found)
        return; // the context move's own edge has no record to show
    currentEdge = found;
    edgeTimer = EDGE_STOP_SECONDS;
}

int LevelManager::ApplyContextMove(const VuMtx &player, VuMtx *out) {
    // A return of 1 means that *out holds a frame. Each return of 0 comes before the first write
    // to *out, so the caller's matrix is then unchanged.
    if (GenFlags[GF_NO_AUTO_STRAFFE]) {
        currentContextMove = nullptr;
        contextMoveIndex = -1;
        contextMoveBlend = 0;
        return 0;
    }
    LevelContextMove *m = currentContextMove;
    if (!m || !out)
        return 0;
    const VuVec pos = RowOf(player, 3);
    int kind = m->kind;
    // A built centre overrides the stored kind on every call, so the flag can switch a running
    // move between its centre line and the corridor between front and back.
    if (m->centre)
        kind = GenFlags[GF_CONTEXT_SPLINE_CENTRE] ? CONTEXT_CENTRE : CONTEXT_CORRIDOR;
    if (kind == CONTEXT_POINT) {
        if (!m->point)
            return 0;
        // Point 0 is where the player is led, point 1 the way out. During an exit request the
        // blend goes back to 0 on every call, so the approach test below applies again although
        // point 0 was reached before.
        VuVec aim = m->point->points[0];
        if (m->exitRequest) {
            aim = m->point->points[1];
            contextMoveBlend = 0;
        }
        aim.w = 1;
        VuVec z;
        const VuVec toAim = Sub(aim, pos);
        const bool faces = Flat(toAim, &z);
        // The approach lasts while the flat distance is over 0.3: at 0.4 the square is 0.16 and
        // the frame stands at the aim, at 0.2 it is 0.04 and the player has arrived. Once the
        // blend has risen, drifting away does not restart the approach.
        if (contextMoveBlend == 0 && faces &&
            toAim.x * toAim.x + toAim.z * toAim.z > POINT_REACHED_SQ) {
            FacingFrame(z, aim, out);
            return 1;
        }
        RiseBlend(&contextMoveBlend);
        const int index = m->interestIndex;
        // An index of -1 means no point to look at and gives no message. In that case, with a bad
        // index, or with the point straight above or below the player, the result is the player's
        // own matrix.
        if (m->interest && (index < -1 || index >= m->interest->count))
            ZO_DEBUGMSG("Context move %s: no Interest point %d", m->name ? m->name : "", index);
        VuVec look;
        if (m->interest && index >= 0 && index < m->interest->count &&
            Flat(Sub(m->interest->points[index], pos), &look))
            FacingFrame(look, pos, out);
        else
            *out = player;
        return 1;
    }
    const RuntimeSpline *front = m->front, *back = m->back;
    VuVec z = RowOf(player, 2), a{}, b{};
    float tb = 0;
    const bool sides = front && back;
    if (sides) {
        const float tf = SplineGetParamXZ(front, &pos);
        tb = SplineGetParamXZ(back, &pos);
        if (tf == PARAM_NONE || tb == PARAM_NONE)
            return 0;
        const float n = float(front->count);
        if (tb - tf > n * 0.5f)
            tb -= n;
        else if (tf - tb > n * 0.5f)
            tb += n;
        // fmod keeps the sign of tb, so a negative remainder is lifted into the range: with n 8,
        // -0.5 becomes 7.5.
        tb = std::fmod(tb, n);
        if (tb < 0)
            tb += n;
        a = PointAt(front, tf);
        b = PointAt(back, tb);
        if (GenFlags[GF_RENDER_CONTEXT_MOVEMENT]) {
            DebugDrawCross(&a, 0xff, 0, DEBUGDRAW_3D, 0.2f, 2500.0f);
            DebugDrawCross(&b, 0xff00, 0, DEBUGDRAW_3D, 0.2f, 2500.0f);
            DebugDrawLine(&a, &b, 0xffffff, 0, DEBUGDRAW_3D, 2500.0f);
        }
        // z runs from the back point to the front point. Where the two coincide seen from above
        // there is no direction to face, so no frame is given.
        if (!Flat(Sub(a, b), &z))
            return 0;
        if (kind == CONTEXT_CORRIDOR) {
            // Signs along z tell whether the player is behind the back point, past the front point
            // or between them. Outside, the frame stands on the side passed: it faces along z
            // until the corridor has been entered, and after that it is the side spline's own
            // frame.
            if (Dot3(z, Sub(pos, b)) < 0) {
                if (contextMoveBlend == 0)
                    FacingFrame(z, b, out);
                else
                    SplineGetFrameAtParamUp(back, &kUp, out, 0, tb);
            } else if (Dot3(z, Sub(pos, a)) > 0) {
                if (contextMoveBlend == 0)
                    FacingFrame(z, a, out);
                else
                    SplineGetFrameAtParamUp(front, &kUp, out, 0, tf);
            } else {
                // Projects the player on the line from b to a: with b (0, 0, 0), a (0, 0, 4) and
                // the player at (1, 0, 3) the frame stands at (0, 0, 3). As z is horizontal, the
                // height is that of b.
                FacingFrame(z, Along(b, z, Dot3(z, Sub(pos, b))), out);
                RiseBlend(&contextMoveBlend);
            }
            return 1;
        }
    } else if (kind == CONTEXT_CORRIDOR) {
        return 0;
    }
    const RuntimeSpline *centre = m->centre;
    if (!centre)
        return 0;
    const float tc = SplineGetParamXZ(centre, &pos);
    if (tc == PARAM_NONE)
        return 0;
    const VuVec p = PointAt(centre, tc);
    if (GenFlags[GF_RENDER_CONTEXT_MOVEMENT]) {
        DebugDrawCross(&p, 0xffffff, 0, DEBUGDRAW_3D, 0.2f, 2500.0f);
        DebugDrawLine(&p, &pos, 0xff00ff, 0, DEBUGDRAW_3D, 2500.0f);
    }
    if (contextMoveBlend == 0) {
        SplineGetFrameAtParamUp(centre, &kUp, out, 0, tc);
        if (!sides)
            z = RowOf(*out, 2);
    } else {
        // Draws the frame onto the centre as the blend rises: a player 2 units from p along facing
        // gets a frame 1.5 units from it at blend 0.25, and at p itself at blend 1.
        VuVec facing = z;
        FacingFrame(facing, Along(p, facing, (1 - contextMoveBlend) * Dot3(facing, Sub(pos, p))),
                    out);
    }
    // The blend starts to rise only when the player is level with p or past it along the frame's Z
    // row. Until then each call gives the centre spline's own frame.
    if (Dot3(RowOf(*out, 2), Sub(pos, p)) >= 0)
        RiseBlend(&contextMoveBlend);
    return 1;
}

void LevelManager::DrawContextMoveDebug() {
    if (!GenFlags[GF_RENDER_CONTEXT_MOVEMENT])
        return;
    for (int i = 0; i < contextMoveCount; i++) {
        const LevelContextMove &m = contextMoves[i];
        if (!m.enabled)
            continue;
        const struct {
            const RuntimeSpline *s;
            int a, b;
        } lines[] = {{m.bounds, 0xff0000, 0xff0000}, {m.point, 0xff8080, 0xff8080},
                     {m.interest, 0x80ff00, 0xff80}, {m.front, 0xff, 0xff},
                     {m.back, 0xff00, 0xff00},       {m.centre, 0xffffff, 0xff00ff},
                     {m.target, 0xff0ff, 0xffff}};
        for (const auto &l : lines)
            if (l.s)
                SplineDebugDraw(l.s, l.a, l.b, 1, 2, 0.2f);
        if (m.edge)
            EdgeSplineDebugDraw(m.edge, 0xff00ff, 0xff00ff, 1, 2);
    }
}

void LevelManager::UpdateRadarZones() {
    if (noRadarCount <= 0 || !thePlayer || !GuiMaker.maker)
        return;
    GUIWindow *radar = GuiMaker.maker->FindWindow("radar", 1);
    if (!radar)
        return;
    // radarZone holds three bits: 1 for inside now, 2 for inside on the last call, 4 for the
    // window state saved on entry. With an open window, entering gives 5, staying 7 and leaving 6.
    // The old inside bit must be read before the new value is stored.
    const uint32_t wasInside = (radarZone & 1) << 1;
    uint32_t inside = 0;
    for (int i = 0; i < noRadarCount && !inside; i++)
        inside = SplinePointInside(noRadarAreas[i], &thePlayer->Position()) ? 1 : 0;
    radarZone = (radarZone & 4) | wasInside | inside;
    // Only the entering call saves the state; a later one would save the closed state that the
    // next step sets.
    if (inside && !wasInside)
        radarZone = (radarZone & ~4u) | (radar->m_state ? 4 : 0);
    if (inside && radar->m_state)
        radar->SetState(0);
    // A window that was already closed on entry has bit 4 clear and so stays closed on leaving.
    if (!inside && wasInside && int(radar->m_state != 0) != int((radarZone & 4) != 0))
        radar->SetState((radarZone & 4) ? 1 : 0);
}
