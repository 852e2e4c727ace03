// The level manager's edge splines. Every spline of the list applies to
// every character; the list is filled by the level's loader.
#include "levedges.h"

#include "game/framework/gamesys.h"
#include "game/framework/spline.h"
#include "terrchar.h"

LevelEdgeState LevelEdges;

void LevelEdgesReset() {
    LevelEdges = LevelEdgeState{};
}

namespace {
constexpr int GF_DrawEdgeCollision = 34;
constexpr float kTouchSeconds = 2.0f;
} // namespace

void LevelManagerCollectCrossings(const VuVec *boxMin, const VuVec *boxMax, const TerrChar *) {
    const bool draw = GameSys.genFlags && GameSys.genFlags[GF_DrawEdgeCollision];
    const int n = LevelEdges.count < LEVELEDGES_MAX ? LevelEdges.count : LEVELEDGES_MAX;
    for (int i = 0; i < n; i++) {
        const EdgeSpline *e = LevelEdges.splines[i];
        if (!e)
            continue;
        TerrCharEdgeCrossing(e, boxMin, boxMax);
        if (draw)
            EdgeSplineDebugDraw(e, 0xffffff, 0xff00ff, 0, 3);
    }
}

void LevelManagerTouchedEdge(const EdgeSpline *spline) {
    LevelEdges.lastTouched = spline;
    LevelEdges.lastTouchedTimer = kTouchSeconds;
}
