#include "gameapi/KovoSDK/Geoms/TriangleGeom.h"

#include <cmath>

#include "gameapi/KovoSDK/Engine/KovoRay.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

TriangleGeom::~TriangleGeom() {}

void TriangleGeom::SetVertices(const VuVec &p0, const VuVec &p1, const VuVec &p2) {
    vertices[0] = p0;
    vertices[1] = p1;
    vertices[2] = p2;
    const VuVec n = KovoCross(p2 - p0, p1 - p0);
    const float len = std::sqrt(KovoLengthSq(n));
    // A triangle without area has no normal; a zero one keeps NaNs out of
    // the contact routines that read it.
    normal = len > 0 ? n * (1.0f / len) : KovoVec(0, 0, 0);
    normal.w = 1;
}

void TriangleGeom::UpdateBounds() {
    boundsMin = KovoVec(KOVO_FLT_MAX, KOVO_FLT_MAX, KOVO_FLT_MAX);
    boundsMax = KovoVec(-KOVO_FLT_MAX, -KOVO_FLT_MAX, -KOVO_FLT_MAX);
    for (const VuVec &p : vertices) {
        boundsMin = KovoMin(boundsMin, p);
        boundsMax = KovoMax(boundsMax, p);
    }
}

void TriangleGeom::DebugDraw() {
    for (int i = 0; i < 3; ++i)
        DebugDrawSegment(vertices[i], vertices[(i + 1) % 3], 0xFFFFFFFF);
}

VuVec TriangleGeom::GetSupport(const VuVec &d) {
    const float dots[3] = {KovoDot(d, vertices[0]), KovoDot(d, vertices[1]),
                           KovoDot(d, vertices[2])};
    int i = dots[0] < dots[1] ? 1 : 0;
    if (dots[i] < dots[2])
        i = 2;
    return vertices[i];
}

void TriangleGeom::GetSupportFeature(const VuVec &, SupportFeature *f) {
    f->count = 3;
    f->margin = 0;
    f->winding = 1;
    f->normal = normal;
    for (int i = 0; i < 3; ++i)
        f->vertices[i] = vertices[i];
}

float ClosestPointOnTriangle3(const VuVec &p, VuVec *closest, const VuVec &a, const VuVec &b,
                              const VuVec &c) {
    // Voronoi regions, first match wins: the corners, the edges, the face.
    const VuVec ab = b - a, ac = c - a;
    auto done = [&](const VuVec &q) {
        *closest = q;
        const VuVec d = p - q;
        return KovoDot(d, d);
    };
    const VuVec ap = p - a;
    const float d1 = KovoDot(ab, ap), d2 = KovoDot(ac, ap);
    if (d1 <= 0 && d2 <= 0)
        return done(a);
    const VuVec bp = p - b;
    const float d3 = KovoDot(ab, bp), d4 = KovoDot(ac, bp);
    if (d3 >= 0 && d4 <= d3)
        return done(b);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0)
        return done(a + ab * (d1 / (d1 - d3)));
    const VuVec cp = p - c;
    const float d5 = KovoDot(ab, cp), d6 = KovoDot(ac, cp);
    if (d6 >= 0 && d5 <= d6)
        return done(c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0)
        return done(a + ac * (d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return done(b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6))));
    // va + vb + vc is |ab x ac|^2. Where it is lost in the rounding of its
    // terms (corners on a line, or nearly), the face answer would be noise
    // or a division by zero; the nearest of the three edges stands for it.
    const float sum = va + vb + vc;
    if (!(sum > 1e-6f * KovoDot(ab, ab) * KovoDot(ac, ac))) {
        VuVec best = a;
        float bestSq = KOVO_FLT_MAX;
        const VuVec ends[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto &e : ends) {
            const VuVec s = e[1] - e[0];
            const float ss = KovoDot(s, s);
            float t = ss > 0 ? KovoDot(p - e[0], s) / ss : 0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            const VuVec q = e[0] + s * t;
            const VuVec d = p - q;
            if (KovoDot(d, d) < bestSq) {
                bestSq = KovoDot(d, d);
                best = q;
            }
        }
        return done(best);
    }
    const float s = 1.0f / sum;
    return done(a + ab * (vb * s) + ac * (vc * s));
}
