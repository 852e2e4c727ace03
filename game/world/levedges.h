#pragma once
// The level manager's edge splines for the terrain movement: the walls a
// character's move is tested against, and the wall that last touched the
// player.
#include <cstdint>

#include "zomath.h"

struct EdgeSpline;
struct TerrChar;

constexpr int LEVELEDGES_MAX = 64;

struct LevelEdgeState {
    EdgeSpline *splines[LEVELEDGES_MAX]; // the level's edge splines; count in use
    int32_t count;
    const EdgeSpline *lastTouched; // the wall that last touched the player; may be null
    float lastTouchedTimer;        // seconds
};
extern LevelEdgeState LevelEdges;
void LevelEdgesReset();

// Hands each edge spline that applies to the record to TerrCharEdgeCrossing;
// with the game flag "DrawEdgeCollision" it draws them.
void LevelManagerCollectCrossings(const VuVec *boxMin, const VuVec *boxMax, const TerrChar *rec);
// The player touched a wall.
void LevelManagerTouchedEdge(const EdgeSpline *spline);
