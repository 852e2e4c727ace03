// The terrain mover. One call gathers the terrain's triangles around the
// whole move once (on the stack: about 32 KB) and reuses them for every
// sweep. A hit advances to the contact, steps off the surface and slides
// the rest of the move: along a wall's horizontal tangent without rising,
// or along a floor's plane (and a wall's, when moving down).
#include "gameapi/KovoSDK/Engine/TerrainMover.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

constexpr float TERRAINMOVER_MARGIN = 0.05f;   // added to the gathering box
constexpr float TERRAINMOVER_STEP_OFF = 0.01f; // pushed off after an ellipsoid hit
constexpr float TERRAINMOVER_SPHERE_OFF = 0.0005f;
constexpr float TERRAINMOVER_PROBE = 0.03f; // depth of the ground probe

struct Gathered {
    TerrainTriangle tris[KDTERRAIN_SWEEP_TRIANGLES];
    int count;
};

// The triangles in the box around the position that the move (and a
// further vertical reach) may sweep through.
void Gather(const KdTerrain &terrain, const TerrainMover &m, Gathered *g, float reach = 0) {
    const VuVec half = KovoVec(std::fabs(m.move.x) + m.radius + TERRAINMOVER_MARGIN,
                               std::fabs(m.move.y) + std::fabs(reach) + m.radius * m.heightScale +
                                   TERRAINMOVER_MARGIN,
                               std::fabs(m.move.z) + m.radius + TERRAINMOVER_MARGIN, 0);
    g->count = terrain.CollectTriangles(m.position - half, m.position + half,
                                        KDTERRAIN_SWEEP_TRIANGLES, g->tris);
}

KovoRay Ray(const TerrainMover &m, const VuVec &dir, float distance) {
    KovoRay r{};
    r.start = m.position;
    r.direction = KovoVec(dir.x, dir.y, dir.z, 0);
    r.maxDistance = distance;
    r.minAccept = 0;
    r.maxAccept = distance;
    r.radius = m.radius;
    r.heightScale = m.heightScale;
    return r;
}

// Slides the move over the surface of normal n; 0 when the slid move
// points against the move first given.
int Slide(VuVec *move, const VuVec &n, const VuVec &given) {
    if (n.y < TERRAINMOVER_WALL_Y && move->y >= 0) {
        const float f = move->x * -n.z + move->z * n.x;
        *move = KovoVec(-n.z * f, 0, n.x * f, move->w);
        return KovoDot(*move, given) >= 0;
    }
    *move = *move - n * KovoDot(n, *move);
    return 1;
}

} // namespace

TerrainMover::TerrainMover()
    : unused{0, 0, 0, 0}, position{0, 0, 0, 1}, move{0, 0, 0, 0}, facing{0, 0, 1, 0}, radius(1),
      heightScale(1), minMove(0), result(0), surface(0), faceFlags(0), body(nullptr) {}

int TerrainMover::Move(const KdTerrain &terrain, TerrainContact *contacts, int *count,
                       int capacity) {
    if (std::fabs(move.x) < minMove && std::fabs(move.y) < minMove && std::fabs(move.z) < minMove) {
        move = KovoVec(0, 0, 0, move.w);
        result = 1;
        return 0;
    }
    Gathered g;
    Gather(terrain, *this, &g);
    if (count)
        *count = 0;
    const VuVec given = move;
    float remaining = std::sqrt(KovoLengthSq(move));
    for (int sweep = 0; sweep < TERRAINMOVER_SWEEPS && remaining > 0; ++sweep) {
        const float length = std::sqrt(KovoLengthSq(move));
        if (!(length > 0))
            break; // slid to a stop: there is no direction left to sweep
        const VuVec dir = move * (1.0f / length);
        KovoHit hit{};
        if (!KdTerrain::SweepEllipseTriangles(Ray(*this, dir, length), hit, g.count, g.tris, 0)) {
            position = position + move;
            break;
        }
        remaining -= hit.distance;
        if (count) {
            if (!contacts) {
                ++*count;
            } else if (*count < capacity) {
                TerrainContact &c = contacts[*count];
                c.point[0] = hit.point.x;
                c.point[1] = hit.point.y;
                c.point[2] = hit.point.z;
                c.normal[0] = hit.normal.x;
                c.normal[1] = hit.normal.y;
                c.normal[2] = hit.normal.z;
                c.surface = hit.surface;
                c.faceFlags = hit.flags;
                ++*count;
            }
        }
        position = position + dir * hit.distance + hit.normal * TERRAINMOVER_STEP_OFF;
        if (!Slide(&move, hit.normal, given))
            break;
    }
    KovoHit probe{};
    const int ground = KdTerrain::SweepEllipseTriangles(
        Ray(*this, KovoVec(0, -1, 0, 0), TERRAINMOVER_PROBE), probe, g.count, g.tris, 0);
    surface = ground ? probe.surface : 0;
    faceFlags = ground ? probe.flags : 0;
    result = 0;
    return 1;
}

// One sphere sweep of the move against the gathered triangles: 0 when it
// hits nothing (the position then takes the whole move), else the position
// advances to the hit and steps off it, and the hit's normal goes to *n.
static int SweepSphereStep(TerrainMover *m, const Gathered &g, VuVec *n) {
    const float length = std::sqrt(KovoLengthSq(m->move));
    const VuVec dir = m->move * (1.0f / length);
    KovoHit hit{};
    if (!KdTerrain::SweepSphereTriangles(Ray(*m, dir, length), hit, g.count, g.tris, 0)) {
        m->position = m->position + m->move;
        return 0;
    }
    m->position = m->position + dir * hit.distance + hit.normal * TERRAINMOVER_SPHERE_OFF;
    *n = hit.normal;
    return 1;
}

void TerrainMover::MoveAndDrop(const KdTerrain &terrain, float drop) {
    // The drop reaches below the move's own box: its ground must be there.
    Gathered g;
    Gather(terrain, *this, &g, drop);
    const VuVec given = move;
    VuVec n;
    for (int sweep = 0; sweep < TERRAINMOVER_MOVE_SWEEPS && !KovoIsZero(move); ++sweep) {
        if (!SweepSphereStep(this, g, &n)) {
            move = KovoVec(0, 0, 0, move.w); // made in full
            break;
        }
        if (!Slide(&move, n, given))
            break;
    }
    move.y = drop;
    for (int sweep = 0; sweep < TERRAINMOVER_DROP_SWEEPS && !KovoIsZero(move); ++sweep) {
        if (!SweepSphereStep(this, g, &n))
            break;
        move = move - n * KovoDot(n, move);
        if (move.y > 0)
            break; // turned upwards against the drop
    }
}

void TerrainMover::AttachBody(RigidBody *b) {
    body = b;
    if (!b)
        return;
    KovoSetRow(&b->transform, 3, position, 1);
    b->UpdateTransform();
}

void TerrainMover::DebugDraw() {
    DebugDrawEllipsoid(position, 0xFFFF0000, radius, heightScale);
    DebugDrawSegment(position, position + facing, 0xFF00FF00);
}
