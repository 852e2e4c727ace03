// Ability edges (walls of spline pairs that only some heroes may cross),
// context moves and context camera areas built from the level's CONTROL
// blocks, and the no-radar areas' hold on the radar window.
#include <cstdlib>
#include <cstring>

#include "game/framework/DebugSettings.h"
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
#include "zostring.h"

namespace {
constexpr int GF_RENDER_CONTEXT_MOVEMENT = 14;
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
    if (!board || !name)
        return 0;
    *cache = AISysFindMessage(board, name, *cache);
    return AISysGetMessage(board, name, *cache);
}

void SetMessage(const char *name, AIMessage **cache, float value) {
    if (AIMessageBoard *board = name ? GameAIMessageBoard() : nullptr)
        *cache = AISysSetMessage(board, name, *cache, value);
}
} // namespace

void LevelManager::SetupAbilityEdges(PoolRecord *poolTop, uint32_t poolEnd) {
    currentEdge = nullptr;
    edgeTimer = 0;
    abilityEdgeCount = wallEdgeCount = 0;
    abilityEdges = wallEdges = nullptr;
    if (!poolTop)
        return;
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    int n = 0;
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
            if (const char *p = name ? ZoStrIStr(name, "Shoot") : nullptr)
                e.shootable = FindShootableInstance(p + SHOOT_WORD_LEN);
            if (const char *p = name ? ZoStrIStr(name, "Puzzle") : nullptr)
                e.construction = FindConstruction(p + PUZZLE_WORD_LEN);
        } else {
            e.edge = SplineBuildPair(&refs[i], nullptr, &cursor);
            e.flags = i < edgesA + fire ? EDGE_NOT_FIRE : EDGE_NOT_WATER;
        }
        if (e.edge)
            abilityEdges[abilityEdgeCount++] = e;
    }
    *poolTop = uint32_t(uintptr_t(cursor));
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
        if (m.bounds && r->point) {
            m.kind = CONTEXT_POINT;
            m.initialEnabled = m.point ? r->active : 0;
        } else if (m.bounds && m.front && m.back) {
            m.kind = CONTEXT_CORRIDOR;
            m.initialEnabled = r->active;
        }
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
    if (m && m->record->waitStartMessage &&
        int(MessageValue(m->record->waitStartMessage, &m->messages[1])) !=
            m->record->waitStartValue) {
        SetMessage(m->record->setMessage, &m->messages[0], 0.0f);
        currentContextMove = m = nullptr;
        contextMoveIndex = -1;
    }
    if (before && !m)
        contextMoveBlend = 0;
    if (!m)
        return;
    const ContextMove *r = m->record;
    bool done = false;
    if (r->waitEndMessage) {
        if (int(MessageValue(r->waitEndMessage, &m->messages[2])) == r->waitEndValue) {
            done = true;
            m->doneTimer = 1.0f;
        }
    } else if (m->kind != CONTEXT_POINT) {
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
    SetMessage(r->setMessage, &m->messages[0], m->enabled ? float(r->setValue) : 0.0f);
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
    const uint32_t wasInside = (radarZone & 1) << 1;
    uint32_t inside = 0;
    for (int i = 0; i < noRadarCount && !inside; i++)
        inside = SplinePointInside(noRadarAreas[i], &thePlayer->Position()) ? 1 : 0;
    radarZone = (radarZone & 4) | wasInside | inside;
    if (inside && !wasInside)
        radarZone = (radarZone & ~4u) | (radar->m_state ? 4 : 0);
    if (inside && radar->m_state)
        radar->SetState(0);
    if (!inside && wasInside && int(radar->m_state != 0) != int((radarZone & 4) != 0))
        radar->SetState((radarZone & 4) ? 1 : 0);
}
