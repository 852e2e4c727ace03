#include "gameapi/KovoSDK/Gjk/GjkPenetration.h"

#include <cmath>
#include <initializer_list>

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"
#include "gameapi/support/framework.h"

namespace {

struct Buffers {
    VuVec pBuf[GJKPEN_VERTICES];
    VuVec qBuf[GJKPEN_VERTICES];
    VuVec yBuf[GJKPEN_VERTICES];
    int32_t vertexCount;
    Facet facetBuf[GJKPEN_FACETS];
    int32_t freeFacet;
    Facet *facetHeap[GJKPEN_FACETS];
    int32_t facetCount;
    float minDist2;
    int32_t minIndex;
    SilhouetteEdge edgeBuffer[GJKPEN_EDGES];
    int32_t edgeCount;
};
Buffers B;

const float kSin60 = std::sqrt(3.0f) * 0.5f;

void Support(GjkConvex &a, GjkConvex &b, const VuVec &d, int k) {
    B.pBuf[k] = a.GetSupport(d);
    B.qBuf[k] = b.GetSupport(-d);
    B.yBuf[k] = B.pBuf[k] - B.qBuf[k];
    B.yBuf[k].w = 0;
}

bool OriginIn(const VuVec &p1, const VuVec &p2, const VuVec &p3, const VuVec &p4) {
    const VuVec *face[4][4] = {
        {&p1, &p2, &p3, &p4}, {&p2, &p3, &p4, &p1}, {&p3, &p4, &p1, &p2}, {&p4, &p1, &p2, &p3}};
    for (const auto &f : face) {
        const VuVec &a = *f[0];
        const VuVec n = KovoCross(*f[1] - a, *f[2] - a);
        if ((KovoDot(n, a) > 0) == (KovoDot(n, *f[3]) > 0))
            return false;
    }
    return true;
}

void MoveVertex(int from, int to) {
    B.pBuf[to] = B.pBuf[from];
    B.qBuf[to] = B.qBuf[from];
    B.yBuf[to] = B.yBuf[from];
}

Facet *AddFacet(int32_t i0, int32_t i1, int32_t i2, float lower2, float upper2) {
    if (B.freeFacet >= GJKPEN_FACETS)
        return nullptr;
    Facet *f = &B.facetBuf[B.freeFacet++];
    f->indices[0] = i0;
    f->indices[1] = i1;
    f->indices[2] = i2;
    f->obsolete = 0;
    for (int i = 0; i < 3; ++i) {
        f->adjFacets[i] = nullptr;
        f->adjEdges[i] = 0;
    }
    if (!f->ComputeClosest(B.yBuf))
        return nullptr;
    const bool inside = f->lambda1 >= 0 && f->lambda2 >= 0 && f->lambda1 + f->lambda2 <= f->det;
    if (inside && lower2 <= f->dist2 && f->dist2 <= upper2)
        FacetHeapPush(f);
    return f;
}

// The segment case: three supports about the segment's direction, 120
// degrees apart, make a tetrahedron with one of its ends.
bool FromSegment(GjkConvex &a, GjkConvex &b) {
    const VuVec seg = B.yBuf[1] - B.yBuf[0];
    const float len2 = KovoLengthSq(seg);
    if (!(len2 > 0)) // both ends the same point: no direction to turn about
        return false;
    const VuVec dir = seg * (1.0f / std::sqrt(len2));
    const float ax = std::fabs(dir.x), ay = std::fabs(dir.y), az = std::fabs(dir.z);
    VuVec e;
    if (ax < ay)
        e = az <= ax ? KovoVec(0, 0, 1, 0) : KovoVec(1, 0, 0, 0);
    else
        e = ay < az ? KovoVec(0, 1, 0, 0) : KovoVec(0, 0, 1, 0);
    const float x = dir.x * kSin60, y = dir.y * kSin60, z = dir.z * kSin60, w = 0.5f;
    const float s = 2.0f / (x * x + y * y + z * z + w * w);
    VuMtx R = {};
    R.m[0][0] = 1 - s * (y * y + z * z);
    R.m[0][1] = s * (x * y + w * z);
    R.m[0][2] = s * (x * z - w * y);
    R.m[1][0] = s * (x * y - w * z);
    R.m[1][1] = 1 - s * (x * x + z * z);
    R.m[1][2] = s * (y * z + w * x);
    R.m[2][0] = s * (x * z + w * y);
    R.m[2][1] = s * (y * z - w * x);
    R.m[2][2] = 1 - s * (x * x + y * y);
    VuVec aux = KovoCross(dir, e);
    aux.w = 0;
    for (int k = 2; k <= 4; ++k) {
        Support(a, b, aux, k);
        aux = KovoRowTimes(aux, R);
    }
    if (OriginIn(B.yBuf[0], B.yBuf[2], B.yBuf[3], B.yBuf[4]))
        MoveVertex(4, 1);
    else if (OriginIn(B.yBuf[1], B.yBuf[2], B.yBuf[3], B.yBuf[4]))
        MoveVertex(4, 0);
    else
        return false;
    return true;
}

// The triangle case: the supports on both sides of its plane.
bool FromTriangle(GjkConvex &a, GjkConvex &b) {
    VuVec n = KovoCross(B.yBuf[1] - B.yBuf[0], B.yBuf[2] - B.yBuf[0]);
    n.w = 0;
    Support(a, b, n, 3);
    Support(a, b, -n, 4);
    if (OriginIn(B.yBuf[0], B.yBuf[1], B.yBuf[2], B.yBuf[4]))
        MoveVertex(4, 3);
    else if (!OriginIn(B.yBuf[0], B.yBuf[1], B.yBuf[2], B.yBuf[3]))
        return false;
    return true;
}

VuVec Blend(const VuVec *buf, const Facet &f) {
    const VuVec &p0 = buf[f.indices[0]];
    const VuVec d = (buf[f.indices[1]] - p0) * f.lambda1 + (buf[f.indices[2]] - p0) * f.lambda2;
    VuVec r = p0 + d * (1.0f / f.det);
    r.w = 1;
    return r;
}

} // namespace

bool Facet::ComputeClosest(const VuVec *y) {
    const VuVec &y0 = y[indices[0]];
    const VuVec u1 = y[indices[1]] - y0, u2 = y[indices[2]] - y0;
    const float a = KovoDot(u1, u1), b = KovoDot(u1, u2), c = KovoDot(u2, u2);
    const float e1 = KovoDot(y0, u1), e2 = KovoDot(y0, u2);
    det = a * c - b * b;
    lambda1 = e2 * b - e1 * c;
    lambda2 = e1 * b - e2 * a;
    if (!(det > 0))
        return false;
    closest = y0 + (u1 * lambda1 + u2 * lambda2) * (1.0f / det);
    closest.w = 0;
    dist2 = KovoLengthSq(closest);
    return true;
}

bool Facet::Link(Facet *f0, int32_t e0, Facet *f1, int32_t e1) {
    f0->adjFacets[e0] = f1;
    f0->adjEdges[e0] = e1;
    f1->adjFacets[e1] = f0;
    f1->adjEdges[e1] = e0;
    return f0->indices[e0] == f1->indices[(e1 + 1) % 3] &&
           f1->indices[e1] == f0->indices[(e0 + 1) % 3];
}

void Facet::Silhouette(int32_t e, const VuVec &w) {
    if (obsolete)
        return;
    if (KovoDot(closest, w) < dist2) {
        if (B.edgeCount < GJKPEN_EDGES) // twenty facets never make a hundred edges
            B.edgeBuffer[B.edgeCount++] = {this, e};
        return;
    }
    obsolete = 1;
    for (int32_t k : {(e + 1) % 3, (e + 2) % 3})
        if (adjFacets[k])
            adjFacets[k]->Silhouette(adjEdges[k], w);
}

void FacetHeapPush(Facet *f) {
    if (B.facetCount >= GJKPEN_FACETS - 1) {
        // Twenty facets in all, at least one of them popped before any new
        // one is made: the candidates never reach this.
        ZoErrorProlog("gameapi/KovoSDK/Gjk/GjkSimplex", 32)("Facet buffer overflwo");
        return;
    }
    B.facetHeap[B.facetCount++] = f;
    if (f->dist2 < B.minDist2) {
        B.minDist2 = f->dist2;
        B.minIndex = B.facetCount - 1;
    }
}

Facet *FacetHeapPop() {
    if (B.facetCount == 0)
        return nullptr;
    Facet *r = B.facetHeap[B.minIndex];
    B.facetHeap[B.minIndex] = B.facetHeap[B.facetCount - 1];
    B.facetCount -= 1;
    B.minDist2 = GJK_FLT_MAX;
    B.minIndex = -1;
    for (int32_t i = 0; i < B.facetCount; ++i) {
        if (B.facetHeap[i]->dist2 < B.minDist2) {
            B.minDist2 = B.facetHeap[i]->dist2;
            B.minIndex = i;
        }
    }
    return r;
}

bool GjkPenetrationDepth(GjkSimplex &simplex, GjkConvex &a, GjkConvex &b, VuVec *v, VuVec *pa,
                         VuVec *pb) {
    B.minIndex = -1;
    B.minDist2 = GJK_FLT_MAX;
    B.vertexCount = 0;
    for (int i = 0; i < 4; ++i) {
        if (!(simplex.bits & (1u << i)))
            continue;
        B.yBuf[B.vertexCount] = simplex.y[i];
        B.yBuf[B.vertexCount].w = 0;
        B.pBuf[B.vertexCount] = simplex.p[i];
        B.qBuf[B.vertexCount] = simplex.q[i];
        ++B.vertexCount;
    }
    switch (B.vertexCount) {
    case 2:
        if (!FromSegment(a, b))
            return false;
        break;
    case 3:
        if (!FromTriangle(a, b))
            return false;
        break;
    case 4:
        break;
    default:
        return false;
    }
    B.vertexCount = 4;
    if (!OriginIn(B.yBuf[0], B.yBuf[1], B.yBuf[2], B.yBuf[3]))
        return false;

    B.facetCount = 0;
    B.freeFacet = 0;
    B.minIndex = -1;
    B.minDist2 = GJK_FLT_MAX;
    Facet *f0 = AddFacet(0, 1, 2, 0, GJK_FLT_MAX);
    Facet *f1 = AddFacet(0, 3, 1, 0, GJK_FLT_MAX);
    Facet *f2 = AddFacet(0, 2, 3, 0, GJK_FLT_MAX);
    Facet *f3 = AddFacet(1, 3, 2, 0, GJK_FLT_MAX);
    // GJK stops as soon as its tetrahedron holds the origin, which is then
    // often very near one of its faces: only a face through the origin
    // itself gives the expansion no direction to grow in.
    for (Facet *f : {f0, f1, f2, f3})
        if (!f || f->dist2 <= GJKPEN_FLAT_FACET)
            return false;
    Facet::Link(f0, 0, f1, 2);
    Facet::Link(f0, 1, f3, 2);
    Facet::Link(f0, 2, f2, 0);
    Facet::Link(f1, 0, f2, 2);
    Facet::Link(f1, 1, f3, 0);
    Facet::Link(f2, 1, f3, 1);
    if (B.facetCount == 0)
        return false;

    Facet *best = nullptr;
    float upper2 = GJK_FLT_MAX;
    while (B.facetCount > 0 && B.minDist2 <= upper2) {
        Facet *f = FacetHeapPop();
        if (f->obsolete)
            continue;
        best = f;
        // Out of room for another vertex: the best facet so far is a lower
        // bound of the depth, which is the answer.
        if (B.vertexCount == GJKPEN_VERTICES)
            break;
        const int32_t k = B.vertexCount++;
        Support(a, b, f->closest, k);
        const float far = KovoDot(B.yBuf[k], f->closest);
        const float bound = far * far / f->dist2;
        if (bound < upper2)
            upper2 = bound;
        if (upper2 <= (1 + 0.00001f) * f->dist2)
            break;
        B.edgeCount = 0;
        f->obsolete = 1;
        for (int i = 0; i < 3; ++i)
            if (f->adjFacets[i])
                f->adjFacets[i]->Silhouette(f->adjEdges[i], B.yBuf[k]);
        if (B.edgeCount == 0)
            return false;
        Facet *first = nullptr, *prev = nullptr;
        bool ok = true;
        for (int32_t e = 0; e < B.edgeCount && ok; ++e) {
            const SilhouetteEdge &s = B.edgeBuffer[e];
            const int32_t source = s.facet->indices[s.index];
            const int32_t target = s.facet->indices[(s.index + 1) % 3];
            Facet *nf = AddFacet(target, source, k, f->dist2, upper2);
            if (!nf) {
                ok = false;
                break;
            }
            if (!prev) {
                Facet::Link(nf, 0, s.facet, s.index);
                first = nf;
            } else if (!Facet::Link(nf, 0, s.facet, s.index) || !Facet::Link(nf, 2, prev, 1)) {
                ok = false;
            }
            prev = nf;
        }
        if (!ok)
            break;
        Facet::Link(first, 2, prev, 1);
    }
    if (!best)
        return false;
    *v = best->closest;
    *pa = Blend(B.pBuf, *best);
    *pb = Blend(B.qBuf, *best);
    return true;
}

float GjkPenetration(GjkConvex &a, GjkConvex &b, VuVec *pa, VuVec *pb, VuVec *normal) {
    const float margin = a.GetMargin() + b.GetMargin();
    KovoGjkSimplex.Empty();
    const float d2 = GjkClosestPoints(a, b, pa, pb, GJK_FLT_MAX);
    if (d2 == GJK_FLT_MAX)
        return -GJK_FLT_MAX;
    if (d2 > 0.001f) {
        const float d = std::sqrt(d2);
        *normal = (*pb - *pa) * (1.0f / d);
        normal->w = 0;
        return margin - d;
    }
    VuVec v;
    if (!GjkPenetrationDepth(KovoGjkSimplex, a, b, &v, pa, pb))
        return -GJK_FLT_MAX;
    const float len2 = KovoLengthSq(v);
    if (len2 == 0)
        return -GJK_FLT_MAX;
    const float len = std::sqrt(len2);
    *normal = v * (1.0f / len);
    normal->w = 0;
    return len + margin;
}

void GjkPenetrationReset() {
    FrameworkStateRenew(B);
}
