#include "gameapi/KovoSDK/Gjk/GjkSimplex.h"

#include <cmath>

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

GjkSimplex KovoGjkSimplex;

namespace {

GjkSimplex &S = KovoGjkSimplex;

inline bool Has(uint8_t s, int i) {
    return s & (1u << i);
}

} // namespace

void GjkSimplex::Add(const VuVec &w) {
    last = 0;
    lastBit = 1;
    while (bits & lastBit) {
        lastBit = uint8_t(lastBit << 1);
        ++last;
    }
    y[last] = w;
    y[last].w = KovoLengthSq(w);
    allBits = bits | lastBit;
    UpdateEdges();
    ComputeDeterminants();
}

void GjkSimplex::Add(const VuVec &w, const VuVec &pw, const VuVec &qw) {
    Add(w);
    p[last] = pw;
    q[last] = qw;
}

bool GjkSimplex::Holds(const VuVec &w) const {
    for (int i = 0; i < 4; ++i)
        if (Has(allBits, i) && y[i].x == w.x && y[i].y == w.y && y[i].z == w.z)
            return true;
    return false;
}

void GjkSimplex::UpdateEdges() {
    for (int i = 0; i < 4; ++i) {
        if (!Has(bits, i))
            continue;
        VuVec e = y[i] - y[last];
        e.w = 0;
        edges[i][last] = e;
        edges[last][i] = -e;
        edgeLength2[i][last] = edgeLength2[last][i] = KovoLengthSq(e);
    }
}

void GjkSimplex::ComputeDeterminants() {
    det[lastBit][last] = 1;
    for (int j = 0; j < 4; ++j) {
        if (!Has(bits, j))
            continue;
        const uint8_t bj = uint8_t(1u << j), s2 = bj | lastBit;
        det[s2][j] = KovoDot(edges[last][j], y[last]);
        det[s2][last] = KovoDot(edges[j][last], y[j]);
        for (int k = 0; k < j; ++k) {
            if (!Has(bits, k))
                continue;
            const uint8_t bk = uint8_t(1u << k), s3 = s2 | bk;
            int m = edgeLength2[last][k] <= edgeLength2[j][k] ? last : j;
            det[s3][k] = det[s2][j] * KovoDot(edges[m][k], y[j]) +
                         det[s2][last] * KovoDot(edges[m][k], y[last]);
            m = edgeLength2[last][j] <= edgeLength2[k][j] ? last : k;
            det[s3][j] = det[bk | lastBit][k] * KovoDot(edges[m][j], y[k]) +
                         det[bk | lastBit][last] * KovoDot(edges[m][j], y[last]);
            m = edgeLength2[j][last] < edgeLength2[k][last] ? j : k;
            det[s3][last] = det[bk | bj][k] * KovoDot(edges[m][last], y[k]) +
                            det[bk | bj][j] * KovoDot(edges[m][last], y[j]);
        }
    }
    if (allBits != 15)
        return;
    for (int i = 0; i < 4; ++i) {
        const uint8_t s = uint8_t(15 & ~(1u << i));
        int m = -1;
        for (int l = 0; l < 4; ++l) // the nearest other slot; ties go to the higher one
            if (l != i && (m < 0 || edgeLength2[l][i] <= edgeLength2[m][i]))
                m = l;
        float sum = 0;
        for (int l = 0; l < 4; ++l)
            if (l != i)
                sum += det[s][l] * KovoDot(edges[m][i], y[l]);
        det[15][i] = sum;
    }
}

bool GjkSimplex::IsValid(uint8_t s) const {
    for (int i = 0; i < 4; ++i) {
        if (!Has(allBits, i))
            continue;
        if (Has(s, i)) {
            if (!(det[s][i] > 0))
                return false;
        } else if (det[s | (1u << i)][i] > 0) {
            return false;
        }
    }
    return true;
}

void GjkSimplex::ComputeVector(uint8_t s, VuVec *v) {
    float sum = 0;
    VuVec acc = KovoVec(0, 0, 0, 0);
    maxLength2 = 0;
    for (int i = 0; i < 4; ++i) {
        if (!Has(s, i))
            continue;
        sum += det[s][i];
        acc = acc + y[i] * det[s][i];
        if (y[i].w > maxLength2)
            maxLength2 = y[i].w;
    }
    // A valid subset has only positive determinants, so sum > 0.
    *v = acc * (1.0f / sum);
    v->w = 0;
}

bool GjkSimplex::Closest(VuVec *v) {
    for (int s = bits; s >= 1; --s) {
        if ((s & ~bits) == 0 && IsValid(uint8_t(s | lastBit))) {
            bits = uint8_t(s | lastBit);
            ComputeVector(bits, v);
            return true;
        }
    }
    if (IsValid(lastBit)) {
        bits = lastBit;
        maxLength2 = y[last].w;
        *v = y[last];
        v->w = 0;
        return true;
    }
    return false;
}

bool GjkIntersect(GjkConvex &a, GjkConvex &b, VuVec &v) {
    S.Empty();
    const float margin = a.GetMargin() + b.GetMargin(), mu = margin * margin;
    if (KovoIsZero(v)) // no direction to normalise: any will do
        v = KovoVec(1, 0, 0, 0);
    for (int n = 0; n < GJK_MAX_ITERATIONS; ++n) {
        const VuVec w1 = a.GetSupport(-v), w2 = b.GetSupport(v);
        const VuVec w = w1 - w2;
        v = v * (1.0f / std::sqrt(KovoLengthSq(v)));
        // A plane at least the margins away from the origin separates them.
        if (KovoDot(v, w) > margin)
            return false;
        S.Add(w, w1, w2);
        if (!S.Closest(&v))
            return false;
        if (S.bits == 15)
            return true;
        if (!(KovoLengthSq(v) - mu > S.maxLength2 * GJK_FLT_EPSILON))
            return true;
        if (KovoIsZero(v))
            return true;
    }
    return false;
}

float GjkClosestPoints(GjkConvex &a, GjkConvex &b, VuVec *pa, VuVec *pb, float maxDistance2) {
    VuVec v = KovoVec(1, 0, 0, 0);
    float dist2 = GJK_FLT_MAX;
    for (int n = 0; n < GJK_MAX_ITERATIONS; ++n) {
        const VuVec w1 = a.GetSupport(-v), w2 = b.GetSupport(v);
        const VuVec w = w1 - w2;
        const float delta = KovoDot(v, w);
        if (delta > 0 && delta * delta > dist2 * maxDistance2)
            return GJK_FLT_MAX;
        if (S.Holds(w) || dist2 - delta <= dist2 * 1e-6f)
            break;
        S.Add(w, w1, w2);
        if (!S.Closest(&v))
            break;
        dist2 = KovoLengthSq(v);
        if (S.bits == 15 || !(S.maxLength2 * GJK_FLT_EPSILON < dist2))
            break;
    }
    if (dist2 <= maxDistance2 && S.bits) {
        float sum = 0;
        VuVec ap = KovoVec(0, 0, 0), bp = KovoVec(0, 0, 0);
        for (int i = 0; i < 4; ++i) {
            if (!Has(S.bits, i))
                continue;
            const float d = S.det[S.bits][i];
            sum += d;
            ap = ap + S.p[i] * d;
            bp = bp + S.q[i] * d;
        }
        *pa = ap * (1.0f / sum);
        *pb = bp * (1.0f / sum);
    }
    return dist2;
}

float GjkPointDistance(GjkConvex &shape, const VuVec &x, VuVec &v) {
    S.Empty();
    float dist2 = GJK_FLT_MAX;
    for (int n = 0; n < GJK_MAX_ITERATIONS; ++n) {
        VuVec w = x - shape.GetSupport(v);
        w.w = 0;
        const float delta = KovoDot(v, w);
        if (delta > 0 && delta * delta > dist2 * GJK_FLT_MAX)
            return GJK_FLT_MAX;
        if (S.Holds(w) || dist2 - delta <= dist2 * 1e-6f)
            return dist2;
        S.Add(w);
        if (!S.Closest(&v))
            return dist2;
        dist2 = KovoLengthSq(v);
        if (S.bits == 15 || !(S.maxLength2 * GJK_FLT_EPSILON < dist2))
            return dist2;
    }
    return dist2;
}

bool GjkRayCast(GjkConvex &shape, const VuVec &from, const VuVec &r, float *t) {
    *t = 0;
    VuVec x = from, v = r;
    x.w = 1;
    v.w = 0;
    const float r2 = KovoLengthSq(r);
    for (int n = 0; n < GJK_MAX_ITERATIONS; ++n) {
        const float d2 = GjkPointDistance(shape, x, v);
        if (d2 <= 0.0001f)
            return true;
        if (r2 < d2)
            return false;
        const float rv = KovoDot(r, v);
        // Moving away from, or along, the supporting plane never gets nearer.
        if (rv >= 0)
            return false;
        const VuVec c = x - v;
        const float next = KovoDot(c - from, v) / rv;
        // No progress left to make: the segment grazes the shape.
        if (!(next > *t))
            return false;
        *t = next;
        if (!(next < 1))
            return false;
        x = from + r * next;
    }
    return false;
}

bool GjkTimeOfImpact(GjkConvex &a, GjkConvex &b, const VuVec &moveA, const VuVec &moveB, float *t) {
    MinkowskiDiff diff(&a, &b); // on the stack: nothing to free
    VuVec r = -(moveA - moveB);
    r.w = 0;
    return GjkRayCast(diff, KovoVec(0, 0, 0), r, t);
}

void GjkSimplexReset() {
    KovoGjkSimplex = GjkSimplex{};
}
