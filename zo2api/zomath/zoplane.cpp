// Planes and intersection tests over the vector routines, and the
// pseudo-random generators: a 16-bit and a 32-bit linear congruential
// generator and the minimal standard generator in its masked form. The
// generators' global seeds are plain words shared by every caller.
#include "zoplane.h"
#include "zoplane_local.h"

#include <cmath>

#include "zoerror.h"
#include "zomath_local.h"

ZoPlaneState zoplane;

void ZoPlaneStateReset() {
    zoplane = ZoPlaneState{};
}

namespace {

constexpr int32_t MINSTD_MASK = 0x75BD924;

// Crossing of the segment with the plane at the parameter -d0 / (d1 - d0).
ZoVec Crossing(const ZoVec *p0, const ZoVec *p1, float d0, float d1) {
    ZoVec d;
    ZoVecSub(&d, p1, p0);
    ZoVec out;
    ZoVecAddScaled(&out, p0, &d, -d0 / (d1 - d0));
    return out;
}

// Inside test on one coordinate pair (u, v) of the four points.
int InTri(float pu, float pv, float au, float av, float bu, float bv, float cu, float cv) {
    auto edge = [&](float qu, float qv, float ru, float rv) {
        return (ru - qu) * (pv - rv) - (pu - ru) * (rv - qv);
    };
    if (edge(au, av, bu, bv) > 0.0f || edge(bu, bv, cu, cv) > 0.0f || edge(cu, cv, au, av) > 0.0f)
        return 0;
    if ((au == bu && av == bv) || (au == cu && av == cv) || (bu == cu && bv == cv))
        return 0; // degenerate triangle
    return 1;
}

uint32_t Lcg32(uint32_t *seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed;
}

float UnitFloat(uint32_t bits) {
    return zomath::BitsFloat(0x3F800000u | (bits & 0x7FFFFFu)) - 1.0f;
}

} // namespace

void ZoPlaneFromPoints(ZoPlane *plane, const ZoVec *p0, const ZoVec *p1, const ZoVec *p2) {
    ZoVec n;
    ZoTriNormal(&n, p0, p1, p2);
    ZoVecNormalise(&n, &n);
    *plane = ZoPlane{n.x, n.y, n.z, -ZoVecDot(&n, p0)};
}

float ZoPlaneDist(const ZoPlane *plane, const ZoVec *p) {
    return plane->a * p->x + plane->b * p->y + plane->c * p->z + plane->d;
}

float ZoPlaneSegDist(const ZoPlane *plane, const ZoVec *p0, const ZoVec *p1) {
    float d0 = ZoPlaneDist(plane, p0), d1 = ZoPlaneDist(plane, p1);
    if (d0 < 0.0f && d1 < 0.0f)
        return d0 > d1 ? d0 : d1;
    if (d0 <= 0.0f || d1 <= 0.0f)
        return 0.0f;
    return d0 < d1 ? d0 : d1;
}

int ZoPlaneSegIntersect(const ZoPlane *plane, const ZoVec *p0, const ZoVec *p1, ZoVec *out) {
    float d0 = ZoPlaneDist(plane, p0), d1 = ZoPlaneDist(plane, p1);
    if (ZoFloatSign(d0) == ZoFloatSign(d1))
        return 0;
    *out = Crossing(p0, p1, d0, d1);
    return 1;
}

float ZoPlaneRayIntersect(const ZoPlane *plane, const ZoVec *origin, ZoVec *dir, ZoVec *out) {
    ZoVecNormalise(dir, dir);
    const ZoPlane &p = *plane;
    ZoVec o = *origin;
    ZoVec n{p.a, p.b, p.c};
    float t = ((-p.d * p.a - o.x) * p.a + (-p.d * p.b - o.y) * p.b + (-p.d * p.c - o.z) * p.c) /
              ZoVecDot(dir, &n);
    ZoVecAddScaled(out, &o, dir, t);
    return t;
}

int ZoPlanePlaneLine(const ZoPlane *plane1, const ZoPlane *plane2, ZoVec *point, ZoVec *dir) {
    float n1[3] = {plane1->a, plane1->b, plane1->c};
    float n2[3] = {plane2->a, plane2->b, plane2->c};
    float d1 = plane1->d, d2 = plane2->d;
    ZoVec a{n1[0], n1[1], n1[2]}, b{n2[0], n2[1], n2[2]};
    ZoVec d;
    ZoVecCross(&d, &a, &b);
    ZoVecNormalise(&d, &d);
    *dir = d;
    float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int f, g, zero; // the two solved coordinates and the one set to 0
    if (ax <= az && ay <= az) {
        f = 0, g = 1, zero = 2;
    } else if (ax <= ay && az <= ay) {
        f = 0, g = 2, zero = 1;
    } else {
        f = 1, g = 2, zero = 0;
    }
    float p[3];
    p[zero] = 0.0f;
    if (std::fabs(n2[f]) < 0.0001f) {
        p[g] = (d1 * n2[f] / n1[f] - d2) / (n2[g] - n2[f] * n1[g] / n1[f]);
        p[f] = (-d1 - n1[g] * p[g]) / n1[f];
    } else {
        p[g] = (d2 * n1[f] / n2[f] - d1) / (n1[g] - n1[f] * n2[g] / n2[f]);
        p[f] = (-d2 - n2[g] * p[g]) / n2[f];
    }
    *point = ZoVec{p[0], p[1], p[2]};
    if (ZoPlaneDist(plane1, point) > 0.0001f || ZoPlaneDist(plane2, point) > 0.0001f)
        ZO_ERROR("Plane intersection test suspect.");
    return 0;
}

int ZoPointInTriYZPos(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    return InTri(p->z, p->y, a->z, a->y, b->z, b->y, c->z, c->y);
}
int ZoPointInTriYZNeg(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    return InTri(p->y, p->z, a->y, a->z, b->y, b->z, c->y, c->z);
}
int ZoPointInTriXZPos(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    return InTri(p->x, p->z, a->x, a->z, b->x, b->z, c->x, c->z);
}
int ZoPointInTriXZNeg(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    return InTri(p->z, p->x, a->z, a->x, b->z, b->x, c->z, c->x);
}
int ZoPointInTriXYPos(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    return InTri(p->y, p->x, a->y, a->x, b->y, b->x, c->y, c->x);
}
int ZoPointInTriXYNeg(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    return InTri(p->x, p->y, a->x, a->y, b->x, b->y, c->x, c->y);
}

int ZoPointInTri(const ZoVec *p, const ZoVec *a, const ZoVec *b, const ZoVec *c,
                 const ZoPlane *plane) {
    float nx = std::fabs(plane->a), ny = std::fabs(plane->b), nz = std::fabs(plane->c);
    if (nx > ny && nx > nz)
        return plane->a > 0.0f ? ZoPointInTriYZPos(p, a, b, c) : ZoPointInTriYZNeg(p, a, b, c);
    if (ny > nz)
        return plane->b > 0.0f ? ZoPointInTriXZPos(p, a, b, c) : ZoPointInTriXZNeg(p, a, b, c);
    return plane->c > 0.0f ? ZoPointInTriXYPos(p, a, b, c) : ZoPointInTriXYNeg(p, a, b, c);
}

int ZoTriSegIntersect(const ZoPlane *plane, const ZoVec *a, const ZoVec *b, const ZoVec *c,
                      const ZoVec *p0, const ZoVec *p1, ZoVec *out, float *dist, float *frac) {
    if (!ZoPlaneSegIntersect(plane, p0, p1, out))
        return 0;
    if (!ZoPointInTri(out, a, b, c, plane))
        return 0;
    if (dist || frac) {
        float len = ZoVecDist(out, p0, nullptr);
        if (dist)
            *dist = len;
        if (frac)
            *frac = len / ZoVecDist(p1, p0, nullptr);
    }
    return 1;
}

int ZoPointBoxOutcode(const ZoVec *pt, const ZoVec *max, const ZoVec *min) {
    if (!(pt && max && min)) {
        ZoAssert(__FILE__, __LINE__, "pt&&max&&min");
        return 0;
    }
    int code = 0;
    if (pt->x >= max->x)
        code |= ZOBOX_XMAX;
    else if (pt->x <= min->x)
        code |= ZOBOX_XMIN;
    if (pt->y >= max->y)
        code |= ZOBOX_YMAX;
    else if (pt->y <= min->y)
        code |= ZOBOX_YMIN;
    if (pt->z >= max->z)
        code |= ZOBOX_ZMAX;
    else if (pt->z <= min->z)
        code |= ZOBOX_ZMIN;
    return code;
}

int ZoSegmentBoxIntersect(const ZoVec *min, const ZoVec *max, const VuMtx *m, const ZoVec *p0,
                          const ZoVec *p1, ZoVec *out, float margin) {
    ZoVec lo{min->x - margin, min->y - margin, min->z - margin};
    ZoVec hi{max->x + margin, max->y + margin, max->z + margin};
    ZoVec A, B;
    ZoVecMtxInvTransform(&A, p0, m);
    ZoVecMtxInvTransform(&B, p1, m);
    int cA = ZoPointBoxOutcode(&A, &hi, &lo);
    if (cA == 0) {
        if (out)
            *out = ZoVec{0, 0, 0};
        return 1;
    }
    int cB = ZoPointBoxOutcode(&B, &hi, &lo);
    if (cB == 0 && !out)
        return 1;
    if (cA & cB)
        return 0;
    ZoVec D;
    ZoVecSub(&D, &B, &A);
    ZoVecNormalise(&D, &D);
    ZoVec P;
    bool hit = false;
    // A face whose axis the direction does not move along is never hit.
    if ((cA & (ZOBOX_XMAX | ZOBOX_XMIN)) && D.x != 0.0f) {
        ZoLinePointAtX(&P, &A, &D, (cA & ZOBOX_XMAX) ? &hi.x : &lo.x);
        hit = lo.y < P.y && P.y < hi.y && lo.z < P.z && P.z < hi.z;
    }
    if (!hit && (cA & (ZOBOX_YMAX | ZOBOX_YMIN)) && D.y != 0.0f) {
        ZoLinePointAtY(&P, &A, &D, (cA & ZOBOX_YMAX) ? &hi.y : &lo.y);
        hit = lo.x < P.x && P.x < hi.x && lo.z < P.z && P.z < hi.z;
    }
    if (!hit && (cA & (ZOBOX_ZMAX | ZOBOX_ZMIN)) && D.z != 0.0f) {
        ZoLinePointAtZ(&P, &A, &D, (cA & ZOBOX_ZMAX) ? &hi.z : &lo.z);
        hit = lo.x < P.x && P.x < hi.x && lo.y < P.y && P.y < hi.y;
    }
    if (!hit)
        return 0;
    if (out)
        *out = P;
    return 1;
}

int ZoRand16() {
    zoplane.rand16Seed = (zoplane.rand16Seed * 9421u + 1u) & 0xFFFFu;
    return static_cast<int>(zoplane.rand16Seed);
}

float ZoRandFloat() {
    return UnitFloat(Lcg32(&zoplane.rand32Seed));
}
float ZoRandFloatSeed(uint32_t *seed) {
    return UnitFloat(Lcg32(seed));
}
int ZoRandInt() {
    return static_cast<int32_t>(Lcg32(&zoplane.rand32Seed));
}
int ZoRandIntSeed(uint32_t *seed) {
    return static_cast<int32_t>(Lcg32(seed));
}
void ZoRandSetSeed(uint32_t v) {
    zoplane.rand32Seed = v;
}

void ZoRandMinStdSetSeed(int32_t *seed, int32_t v) {
    *(seed ? seed : &zoplane.minStdSeed) = v;
}

int ZoRandMinStd(int32_t *seed) {
    if (!seed)
        seed = &zoplane.minStdSeed;
    else if (*seed == 0)
        *seed = 1;
    // Schrage's method: 16807 x modulo 2^31 - 1 without overflow.
    int32_t x = *seed ^ MINSTD_MASK;
    int32_t k = x / 127773;
    x = 16807 * (x - 127773 * k) - 2836 * k;
    if (x < 0)
        x += 2147483647;
    *seed = x ^ MINSTD_MASK;
    return *seed;
}
