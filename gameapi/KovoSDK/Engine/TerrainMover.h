#pragma once
// Slides an upright ellipsoid along a move over the level terrain, stopping
// and sliding at walls and floors, and probes for ground below it. Served
// by the engine's older terrain query interface.
#include <cstddef>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zomath.h"

class KdTerrain;
class RigidBody;

// A wall or floor met during a move.
struct TerrainContact {
    float point[3];
    float normal[3];
    uint16_t surface;
    uint16_t faceFlags;
};
static_assert(sizeof(TerrainContact) == 28);

// Sweeps a move makes at most, and of the two phases of a move and drop.
constexpr int TERRAINMOVER_SWEEPS = 6;
constexpr int TERRAINMOVER_MOVE_SWEEPS = 4;
constexpr int TERRAINMOVER_DROP_SWEEPS = 2;
// A normal whose y is below this is a wall.
constexpr float TERRAINMOVER_WALL_Y = 0.8f;

class TerrainMover : public KovoMem<TerrainMover> {
  public:
    // Position and move zero, facing +z, radius and height scale 1, no body;
    // minMove 0 until the user sets it.
    TerrainMover();
    // 0 for a move too small to make (the move zeroed, result 1); else 1.
    // Walls and floors met go into contacts while *count is below capacity;
    // without an array every one is counted. The ground probe's surface and
    // flags stay afterwards (0 when it found nothing); result is 0.
    int Move(const KdTerrain &terrain, TerrainContact *contacts, int *count, int capacity);
    // The move swept as a sphere, then what is left of it (nothing once a
    // sweep made it in full) with its vertical part replaced by drop; no
    // contacts, no probe.
    void MoveAndDrop(const KdTerrain &terrain, float drop);
    void AttachBody(RigidBody *b); // places it at the position
    void DebugDraw();

    uint32_t unused[4];
    VuVec position; // centre of the ellipsoid
    VuVec move;     // wanted displacement; on return what is left after the slides
    VuVec facing;
    float radius;      // horizontal
    float heightScale; // vertical radius / radius
    float minMove;     // moves smaller on every axis are not made
    uint32_t result;   // 1 after a move too small; 0 after a move
    uint16_t surface;  // of the last ground probe's hit
    uint16_t faceFlags;
    RigidBody *body; // may be null
};
static_assert(sizeof(TerrainMover) == 96 && offsetof(TerrainMover, position) == 16 &&
              offsetof(TerrainMover, radius) == 64 && offsetof(TerrainMover, surface) == 80 &&
              offsetof(TerrainMover, body) == 84);
