#pragma once
// The terrain-character record: the collision ellipsoid that every walking
// character (the player's hero and every creature) carries, with its
// orientation, position, velocity and ground state.
#include <cstdint>

#include "zomath.h"

class RigidBody;
class FPSPlayer;
struct Creature;

// TerrChar flags bits.
constexpr uint64_t TERRCHAR_HEIGHT_PROBE = 1ull << 32;
constexpr uint64_t TERRCHAR_ALIGN_GROUND = 1ull << 34;
constexpr uint64_t TERRCHAR_EDGE_SETS = 7ull << 34; // bits 34 to 36 choose the edge splines
constexpr uint64_t TERRCHAR_PUSH_OTHERS = 1ull << 37;

struct TerrChar {
    int32_t inScene; // 1 while the body is in the physics scene
    VuVec up;        // unit; (0, 1, 0) after a reset
    float *upSeekRate;
    RigidBody *body; // optional; null in the game
    float stepHeight;
    float snapDistance;
    int32_t onGround;
    int32_t wasOnGround;
    int32_t stickToGround;
    int32_t useEdgeSplines;
    int32_t surface;
    float heightAboveGround;
    uint64_t flags; // TERRCHAR_*; the other bits belong to the owner
    int32_t moveResult;
    float pushRadius;
    float radius;      // horizontal radius r
    float heightScale; // vertical radius / r
    union {
        VuMtx orient; // rows X, Y, Z and the position
        struct {
            VuVec axes[3];
            VuVec centre; // row 3 of orient: the ellipsoid's centre
        };
    };
    VuVec prevCentre;
    VuVec delta;
    VuVec velocity;    // units per second
    VuVec extents;     // (r, r h, r)
    VuVec localOffset; // (0, r h, 0): bottom to centre
    VuVec feetOffset;
    VuVec firstNormal;
    VuVec lastNormal;
    float unstickTime;
    FPSPlayer *player; // in the player's record only
    Creature *owner;
};

void TerrCharInit(TerrChar *rec);
void TerrCharSetup(TerrChar *rec, float radius, float heightScale);
void TerrCharReset(TerrChar *rec);
void TerrCharSetEllipse(TerrChar *rec, float r, float h, float pushR);
void TerrCharSetYawPosition(TerrChar *rec, const VuVec *pos, int yaw);
void TerrCharDestroyBody(TerrChar *rec);
