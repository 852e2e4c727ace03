#pragma once
// The terrain movement's way to the level's edges: the level world chooses
// the edges that stop a move and hears which one stopped the player.
#include "zomath.h"

struct EdgeSpline;
struct TerrChar;

// Hands each edge that stops the record's move to TerrCharEdgeCrossing;
// nothing while no level world exists.
void LevelManagerCollectCrossings(const VuVec *boxMin, const VuVec *boxMax, const TerrChar *rec);
// An edge stopped the player's move.
void LevelManagerTouchedEdge(const EdgeSpline *spline);
