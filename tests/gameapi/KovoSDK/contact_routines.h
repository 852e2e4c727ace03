#pragma once
// Contact routines for sphere-box and sphere-sphere pairs, used by the tests
// and the benchmarks in place of the engine's own, and the table entries
// that install them.
#include <cmath>

#include "gameapi/KovoSDK/Engine/ContactRecord.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace kovotest {

inline ContactRecord *NewRecord(const VuVec &point, const VuVec &normal, float depth,
                                uint32_t key) {
    ContactRecord *r = KovoNew<ContactRecord>();
    r->next = nullptr;
    r->point = point;
    r->normal = normal;
    r->normal.w = 0;
    r->depth = depth;
    r->key = key;
    r->materialA = r->materialB = nullptr;
    return r;
}

// Box A, sphere B: the normal points from the sphere into the box.
inline ContactRecord *BoxSphere(Geom *a, Geom *b) {
    BoxGeom *box = static_cast<BoxGeom *>(a);
    SphereGeom *s = static_cast<SphereGeom *>(b);
    VuVec c = *s->GetCentre(), q;
    const float d2 = box->GetClosestPoint(c, &q, KOVO_FLT_MAX);
    if (d2 >= s->radiusSq)
        return nullptr;
    VuVec out;
    float depth;
    if (d2 > 0) {
        const float d = std::sqrt(d2);
        out = (c - q) * (1.0f / d);
        depth = s->radius - d;
    } else {
        box->GetPenetration(c, &out, &depth);
        q = c + out * depth;
        depth += s->radius;
    }
    return NewRecord(q, -out, depth, 1);
}

// Sphere A, sphere B: the normal points from B's centre to A's.
inline ContactRecord *SphereSphere(Geom *a, Geom *b) {
    SphereGeom *sa = static_cast<SphereGeom *>(a), *sb = static_cast<SphereGeom *>(b);
    VuVec d = *sa->GetCentre() - *sb->GetCentre();
    const float dist = std::sqrt(KovoLengthSq(d)), reach = sa->radius + sb->radius;
    if (dist >= reach || dist == 0)
        return nullptr;
    VuVec n = d * (1.0f / dist);
    return NewRecord(*sa->GetCentre() - n * sa->radius, n, reach - dist, 1);
}

inline void UseTestRoutines(KovoScene *w) {
    w->pairFunctions[GEOM_BOX][GEOM_SPHERE] = BoxSphere;
    w->pairFunctions[GEOM_SPHERE][GEOM_SPHERE] = SphereSphere;
}

} // namespace kovotest
