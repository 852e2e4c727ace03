#pragma once
// Terrain characters: the collision ellipsoid every walking character
// carries (the player's hero and every creature), moved once a frame through
// the level's edge splines, the other characters and the physics world.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

class FPSPlayer;
struct Target;
class RigidBody;
struct Creature;
struct EdgeSpline;

// TerrChar flag bits (the rest belong to the creature code).
constexpr uint64_t TERRCHAR_HEIGHT_PROBE = 1ull << 32;
constexpr uint64_t TERRCHAR_ALIGN_TO_GROUND = 1ull << 34;
constexpr uint64_t TERRCHAR_EDGE_SET_MASK = 7ull << 34; // bits 34-36 choose the edge splines
constexpr uint64_t TERRCHAR_PUSH_OTHERS = 1ull << 37;

// moveResult bits.
constexpr int32_t TERRCHAR_TOUCHED = 1;
constexpr int32_t TERRCHAR_BLOCKED = 2; // the horizontal part of a grounded move

struct TerrChar {
    int32_t inScene; // 1 while the body is in the physics scene
    VuVec up;        // unit; (0, 1, 0) after a reset
    float upSeekRate;
    RigidBody *body; // optional; the game attaches none
    float stepHeight;
    float snapDistance;
    int32_t onGround;
    int32_t wasOnGround;
    int32_t stickToGround;
    int32_t useEdgeSplines;
    int32_t surface; // 16-bit attribute of the first face the last sweep touched
    float heightAboveGround;
    uint64_t flags;
    int32_t moveResult;
    float pushRadius;
    float radius;      // horizontal radius r
    float heightScale; // vertical radius / r
    union {
        VuMtx orient; // rows X, Y, Z and, as row 3, the position
        struct {
            VuVec orientRows[3];
            VuVec centre; // row 3 of orient: the centre of the ellipsoid
        };
    };
    VuVec prevCentre;
    VuVec delta;    // in: the wanted displacement; out: the displacement made
    VuVec velocity; // units per second
    VuVec extents;  // (r, r h, r)
    VuVec localOffset;
    VuVec feetOffset;
    VuVec firstNormal;
    VuVec lastNormal;
    float unstickTime; // seconds
    FPSPlayer *player; // the player's record only; else null
    Creature *owner;   // the creature that embeds the record
};
static_assert(offsetof(TerrChar, up) == 16 && offsetof(TerrChar, orient) % 16 == 0 &&
              offsetof(TerrChar, centre) == offsetof(TerrChar, orient) + 48);

// One edge of an edge spline that a move's box touches.
struct EdgeCrossing {
    VuVec start, end;
    VuVec edge;         // end - start; y 0 for a flattened spline
    VuVec normal;       // the edge's wall normal
    int32_t startFlags; // bit 0 bounded at the start, bit 1 a corner there
    int32_t endFlags;   // the same at the end
    int32_t edgeIndex;
    const EdgeSpline *spline;
    EdgeCrossing *prev; // edge i - 1 of the same spline when collected just before
    EdgeCrossing *next;
};

constexpr int TERRCHAR_CROSSINGS = 16;

// Edge spline class bits the crossings read.
constexpr uint32_t EDGECLASS_CONTACT2 = 1u << 0;
constexpr uint32_t EDGECLASS_CONTACT1 = 1u << 2;
constexpr uint32_t EDGECLASS_CONTACT6 = 1u << 4;
constexpr uint32_t EDGECLASS_FLATTEN = 1u << 6;
constexpr uint32_t EDGECLASS_HURTS = 1u << 7;

// The player's contact records that the edge crossings write (kinds 0-6).
constexpr int TERRCHAR_CONTACT_KINDS = 7;

// What the terrain movement, the cameras and the debug controls need of the
// player, installed by the player thing; every entry may be null, and its
// callers then leave that step out.
struct PlayerLink {
    TerrChar *terr;                           // the hero's terrain record
    int (*characterIndex)(const FPSPlayer *); // 0 or 1: which edge walls let it pass
    float (*health)(const FPSPlayer *);
    void (*setHealth)(FPSPlayer *, float health); // FPSPlayer::SetHealth (player, health, 0)
    void (*place)(FPSPlayer *, const VuMtx *);    // the player's placement operation
    const Target *owner; // the hero's target, which its shots carry as their owner
};

struct TerrCharState {
    EdgeCrossing crossings[TERRCHAR_CROSSINGS]; // refilled for every move
    int32_t crossingCount;
    EdgeCrossing *lastAdded; // the slot filled just before in this collection
    PlayerLink player;
    // Two characters that touch while pushing apart: their contact damage,
    // installed by the creature manager; null while none exists.
    void (*touch)(Creature *owner, Creature *other);
    // The creatures that push a mover apart besides the player's: each one
    // of the creature manager's list that takes part against the mover's
    // owner is visited with its terrain record, in list order; installed by
    // the creature manager, null while none exists.
    void (*eachPusher)(Creature *owner, void (*visit)(Creature *other, TerrChar *terr, void *ctx),
                       void *ctx);
};
extern TerrCharState TerrChars;
void TerrCharStateReset();

void TerrCharInit(TerrChar *rec);
void TerrCharSetup(TerrChar *rec, float radius, float heightScale);
void TerrCharReset(TerrChar *rec);
void TerrCharSetEllipse(TerrChar *rec, float r, float h, float pushR); // pushR 0: r
void TerrCharSetYawPosition(TerrChar *rec, const VuVec *pos, int yaw);
void TerrCharSetMatrix(TerrChar *rec, const VuMtx *matrix, int keepPrevious);
void TerrCharTeleport(TerrChar *rec, const VuVec *pos);
void TerrCharEndFrame(TerrChar *rec);
void TerrCharUpdateUp(TerrChar *rec);
// contactNormals: TERRCHAR_CONTACT_KINDS vectors, contactTimes as many
// floats; the player passes its records, creatures null.
void TerrCharMove(TerrChar *rec, VuVec *contactNormals, float *contactTimes);
// The level manager's callback for each edge spline that applies to a move.
void TerrCharEdgeCrossing(const EdgeSpline *spline, const VuVec *boxMin, const VuVec *boxMax);
void TerrCharAddToScene(TerrChar *rec);
void TerrCharRemoveFromScene(TerrChar *rec);
void TerrCharDestroyBody(TerrChar *rec);
void TerrCharDebugDraw(const TerrChar *rec);

// Sweep classes.
constexpr int TERRCHAR_NONE = 0, TERRCHAR_STEEP = 1, TERRCHAR_WALKABLE = 2;
// Sweep modes: 0 stop at a contact, 1 slide on steep ground, 2 slide on all.
int TerrCharSweep(TerrChar *rec, const VuVec *from, VuVec *out, const VuVec *dir, int mode,
                  float distance);
// Bits: 1 some crossing counted, 2 kind-1 wall, 4 kind-2 wall, 8 kind-6 wall.
int TerrCharApplyEdgeCrossings(const VuVec *pos, VuVec *delta, VuVec *contactNormals,
                               float *contactTimes, FPSPlayer *player);
