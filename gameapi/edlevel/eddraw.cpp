/*
 * Turns editor shapes into coloured lines: the cross, circle, sphere, box and arrow all end in
 * EdDrawLine, which adds one line to the debug queue. Box and arrow points pass through Place and
 * so follow a matrix, while the other shapes take a world position. The ground query casts a ray
 * at the geom held in EdLevelModule.ground, or asks the terrain when none is set.
 */
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel_state.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "zorndr2d.h"
#include "zotrig.h"

namespace {

Geom *&ground = EdLevelModule.ground;

// Angles run 65536 to a turn and the table is indexed by half of that; the mask wraps larger
// angles, so 65536 reads index 0 again.
float Sin(uint32_t a) {
    return ZoSinTable[(a >> 1) & 0x7FFF];
}
float Cos(uint32_t a) {
    return Sin(a + 16384);
}

ZoVec Place(const VuMtx &m, float x, float y, float z) {
    return {x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
            x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
            x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2]};
}

} // namespace

void EdDrawLine(const ZoVec &a, const ZoVec &b, uint32_t colour) {
    ZoRndrDebugLineAdd(colour, a.x, a.y, a.z, b.x, b.y, b.z);
}

void EdDrawAxisCross(const ZoVec &p, uint32_t colour, float s) {
    EdDrawLine({p.x - s, p.y, p.z}, {p.x + s, p.y, p.z}, colour);
    EdDrawLine({p.x, p.y - s, p.z}, {p.x, p.y + s, p.z}, colour);
    EdDrawLine({p.x, p.y, p.z - s}, {p.x, p.y, p.z + s}, colour);
}

void EdDrawCircle(const ZoVec &c, uint32_t colour, float r) {
    const ZoVec q = {0, 0, r};
    ZoVec prev = {c.x + q.x, c.y + q.y, c.z + q.z};
    for (int k = 1; k <= 8; k++) {
        ZoVec d;
        ZoVecRotateY(&d, &q, ZoAngle(k * 8192));
        ZoVec next = {c.x + d.x, c.y + d.y, c.z + d.z};
        EdDrawLine(prev, next, colour);
        prev = next;
    }
}

void EdDrawSphere(const ZoVec &c, uint32_t colour, float R, float v) {
    float ringR[9], ringY[9];
    // Ring 0 is the top pole, 4 the equator and 8 the bottom pole; ring 2 has angle 8192 and so
    // about 0.707 R. The fmax keeps a rounding error from giving sqrt a negative.
    for (int j = 0; j <= 8; j++) {
        ringR[j] = R * Sin(uint32_t((j > 4 ? 8 - j : j) * 4096));
        float y = std::sqrt(std::fmax(R * R - ringR[j] * ringR[j], 0.0f)) * v;
        ringY[j] = j < 4 ? y : (j == 4 ? 0.0f : -y);
    }
    auto at = [&](int j, uint32_t a) {
        return ZoVec{c.x + Cos(a) * ringR[j], c.y + ringY[j], c.z + Sin(a) * ringR[j]};
    };
    for (int j = 0; j < 8; j++)
        for (uint32_t a = 0; a <= 57344; a += 8192) {
            EdDrawLine(at(j, a), at(j + 1, a), colour);
            // Ring 0 is a single point, so only its meridians are drawn.
            if (j != 0)
                EdDrawLine(at(j, a), at(j, a + 8192), colour);
        }
}

void EdDrawMarkerBox(const VuMtx &m, uint32_t colour, float s) {
    const ZoVec p[9] = {Place(m, s, s, -s),  Place(m, s, s, s),    Place(m, -s, s, s),
                        Place(m, -s, s, -s), Place(m, s, -s, -s),  Place(m, s, -s, s),
                        Place(m, -s, -s, s), Place(m, -s, -s, -s), Place(m, 0, 0, s)};
    // The crossed +y face and the two lines to point 8 on the +z face show which way the box is
    // turned.
    static const int lines[16][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}, {1, 3},
                                     {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5},
                                     {2, 6}, {3, 7}, {5, 8}, {6, 8}};
    for (const auto &l : lines)
        EdDrawLine(p[l[0]], p[l[1]], colour);
}

void EdDrawArrow(const VuMtx &m, uint32_t colour, float s) {
    const ZoVec q0 = Place(m, 0, 0, -s), q1 = Place(m, 0, 0, s), q2 = Place(m, s / 2, 0, 0),
                q3 = Place(m, -s / 2, 0, 0);
    EdDrawLine(q0, q1, colour);
    EdDrawLine(q1, q2, colour);
    EdDrawLine(q1, q3, colour);
    EdDrawLine(q2, q3, colour);
}

float EdGetGroundHeight(const ZoVec &p, int skipMask, float passedOn, float h) {
    if (!ground)
        return NewTerrainGetHeight(&p, skipMask, passedOn, h);
    KovoRay ray = {};
    ray.start = {p.x, p.y + h, p.z, 1.0f};
    ray.direction = {0, -1.0f, 0, 0};
    ray.maxDistance = 1000.0f;
    ray.radius = 0.0f;
    KovoHit hit = {};
    // With p.y 10, h 5 and a hit at distance 7, the height is 8.
    if (ground->RayCast(ray, hit, 0) && hit.distance < 1000.0f)
        return p.y + h - hit.distance;
    return ED_NO_GROUND;
}

void EdSetGroundGeom(Geom *geom) {
    ground = geom;
}
Geom *EdGetGroundGeom() {
    return ground;
}
void EdDrawReset() {
    ground = nullptr;
}
