// The version-2 terrain tree. Walks are depth-first and recursive from the
// node they are given; an inner node's high child is the next node and its
// low child must lie beyond that, so indices only grow along a walk and a
// cyclic tree is refused. Depth is bounded as well, to keep the stack safe.
// Any index that points outside its array is reported and not followed.
// Nothing divides by a length that can be zero: degenerate faces, zero
// segments and sweeps parallel to an edge are misses.
#include "Kd_Tree.h"

#include <cfloat>
#include <cmath>

#include "zoerror.h"

namespace {

// Answers box, drop, segment, ray and sphere queries on a KdTree. An entry point sets up the
// query, partly in the shared Kd record, and starts a recursive walk that passes each node through
// CheckNode, prunes children by lowMax and highMin, and tests the leaf's box, then each face's
// box, then its triangles. The casts carry a best distance that an accepted triangle replaces with
// its own, so later triangles have to match or beat it. The box query instead gathers pointers to
// prepared quads in the tree's own cache and result list.
constexpr const char *kSource = "gameapi/Terrain_V2/Engine/Kd_Tree";
constexpr int kMaxDepth = 128;

// Query parameters and running results that the recursive walks share, so they need not be passed
// down each level. There is a single instance, so a query begun while another is still walking
// would overwrite its values.
struct KdState {
    ZoVec boxMin, boxMax; // the box query's box
    int overflow;         // 1 once the result list is full
    // The segment cast.
    ZoVec rayOrigin, rayEnd, rayDelta, rayRecip, rayDir;
    // A length along the unit vector rayDir, not a fraction of the segment.
    float rayBest;
    ZoVec *outPoint;
    // The sphere sweep.
    ZoVec sweepStart, sweepDelta;
    // sweepBest is a fraction of sweepDelta: 0 is the start, 1 the end.
    float radius, sweepBest;
    // hitFace indexes the tree's whole face array, with -1 for none; hitTriangle is the i that
    // FaceTriangle takes.
    int hitFace, hitTriangle;
};
KdState Kd;

ZoVec Sub(const ZoVec &a, const ZoVec &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
ZoVec Add(const ZoVec &a, const ZoVec &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
ZoVec Scale(const ZoVec &a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}
float Dot(const ZoVec &a, const ZoVec &b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
ZoVec Cross(const ZoVec &a, const ZoVec &b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Axis(const ZoVec &v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// Unit vector, or zero for a zero vector.
ZoVec Normalise(const ZoVec &v) {
    const float len = std::sqrt(Dot(v, v));
    // Written as a negated comparison so that a NaN length also ends in the zero vector.
    if (!(len > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    return Scale(v, 1.0f / len);
}

// The node, when it may be followed: inside the array, not too deep, an
// inner node's children inside the array and its low child beyond its high
// child, a leaf's face range inside the face array.
const KdNode *CheckNode(const KdTree *t, int n, int depth) {
    if (n < 0 || uint32_t(n) >= t->nodeCount || !t->nodes) {
        ZoErrorProlog(kSource, __LINE__)("Kd tree node %d outside its %u nodes\n", n,
                                         unsigned(t->nodeCount));
        return nullptr;
    }
    // The node a walk starts from has depth 0, so depth 128 is still followed and 129 is refused.
    if (depth > kMaxDepth) {
        ZoErrorProlog(kSource, __LINE__)("Kd tree deeper than %d nodes\n", kMaxDepth);
        return nullptr;
    }
    const KdNode *node = &t->nodes[n];
    if (node->axis == KD_LEAF_AXIS) {
        if (node->child >= t->leafCount || !t->leaves) {
            ZoErrorProlog(kSource, __LINE__)("Kd tree node %d: leaf %u outside its %u leaves\n", n,
                                             unsigned(node->child), unsigned(t->leafCount));
            return nullptr;
        }
        const KdLeaf &leaf = t->leaves[node->child];
        // The sum is formed in 32 bits, because two 16-bit counts could wrap in a narrower type
        // and pass the check.
        if (uint32_t(leaf.firstFace) + leaf.faceCount > t->faceCount ||
            (leaf.faceCount && !t->faces)) {
            ZoErrorProlog(kSource, __LINE__)("Kd tree leaf %u: faces %u+%u outside its %u faces\n",
                                             unsigned(node->child), unsigned(leaf.firstFace),
                                             unsigned(leaf.faceCount), unsigned(t->faceCount));
            return nullptr;
        }
        return node;
    }
    if (node->axis > 2) {
        ZoErrorProlog(kSource, __LINE__)("Kd tree node %d: axis %u\n", n, unsigned(node->axis));
        return nullptr;
    }
    // A low child equal to n + 1 is refused too, since both children would then be the same node.
    if (uint32_t(n) + 1 >= t->nodeCount || node->child <= n + 1 || node->child >= t->nodeCount) {
        ZoErrorProlog(kSource, __LINE__)("Kd tree node %d: children %d and %u not after it\n", n,
                                         n + 1, unsigned(node->child));
        return nullptr;
    }
    return node;
}

// The face's four corners, when its vertex numbers are inside the array.
bool FaceCorners(const KdTree *t, const KdFace &f, ZoVec c[4]) {
    for (int k = 0; k < 4; k++) {
        if (f.corner[k] >= t->vertexCount || !t->vertices) {
            ZoErrorProlog(kSource, __LINE__)("Kd tree face %d: vertex %u outside its %u vertices\n",
                                             int(&f - t->faces), unsigned(f.corner[k]),
                                             unsigned(t->vertexCount));
            return false;
        }
        c[k] = t->vertices[f.corner[k]];
    }
    return true;
}

// In such a face the second triangle (c3, c2, c1) has no area, which is why the loops over
// triangles stop after the first.
bool IsTriangle(const KdFace &f) {
    return f.corner[2] == f.corner[3];
}

// The face box through its corner selectors.
void FaceBox(const KdFace &f, const ZoVec c[4], ZoVec *min, ZoVec *max) {
    // Each pair of bits picks the corner that supplies one box coordinate, so a face needs no
    // stored floats. With 0xB84 the minimum is x of corner 0, y of corner 1, z of corner 0, and
    // the maximum is x of corner 2, y of corner 3, z of corner 2. The box is only as good as these
    // selectors; nothing compares the corners.
    const unsigned s = f.boxCorners;
    *min = {c[s & 3].x, c[(s >> 2) & 3].y, c[(s >> 4) & 3].z};
    *max = {c[(s >> 6) & 3].x, c[(s >> 8) & 3].y, c[(s >> 10) & 3].z};
}

// Triangle i of a face: (c0, c1, c2) or (c3, c2, c1).
void FaceTriangle(const ZoVec c[4], int i, ZoVec tri[3]) {
    // The corners form a strip with c1-c2 as the shared edge. The second triangle runs along that
    // edge the opposite way, which gives both the same winding and lets the one-sided tests treat
    // the quad as one surface.
    tri[0] = i ? c[3] : c[0];
    tri[1] = i ? c[2] : c[1];
    tri[2] = i ? c[1] : c[2];
}

bool Overlaps(const ZoVec &min, const ZoVec &max) {
    // Strict on both sides, so boxes that merely touch do not overlap, yet a flat face inside the
    // query box still counts. For a query from y 0 to 2, a face flat at y 1 passes (1 < 2 and 0 <
    // 1) and one at y 2 fails.
    return min.x < Kd.boxMax.x && Kd.boxMin.x < max.x && min.y < Kd.boxMax.y &&
           Kd.boxMin.y < max.y && min.z < Kd.boxMax.z && Kd.boxMin.z < max.z;
}

void Append(KdTree *t, KdCachedQuad *q) {
    // Word 0 is the header and resultCount starts at 1, so the list takes at most 249 quads. The
    // next one sets Kd.overflow, which stops both the leaf loop and the walk; the quads already
    // listed stay.
    if (t->resultCount < KD_CACHE_SIZE) {
        t->results[t->resultCount++] = uint32_t(uintptr_t(q));
        return;
    }
    Kd.overflow = 1;
    ZoErrorProlog(kSource, __LINE__)("Quad Cache Overflow!");
}

void Prepare(KdCachedQuad *q, const KdFace &f, const ZoVec c[4]) {
    ZoVec min, max;
    FaceBox(f, c, &min, &max);
    q->box[0] = min.x, q->box[1] = max.x, q->box[2] = min.y;
    q->box[3] = max.y, q->box[4] = min.z, q->box[5] = max.z;
    for (int k = 0; k < 4; k++)
        q->corners[k] = c[k];
    // With this operand order the normal points towards the side from which KdTriRay accepts a
    // hit. The second triangle's normal below follows the same rule.
    q->normal[0] = Normalise(Cross(Sub(c[1], c[0]), Sub(c[1], c[2])));
    if (IsTriangle(f))
        q->normal[1].y = KD_NO_SECOND_TRIANGLE;
    else
        q->normal[1] = Normalise(Cross(Sub(c[1], c[2]), Sub(c[1], c[3])));
    // Splits the signed value into two unsigned bytes: 5 gives positive 5 and negative 0, -3 gives
    // 0 and 3. Widening to int before negating lets -128 become 128, which still fits the byte.
    q->positive = f.value > 0 ? uint8_t(f.value) : 0;
    q->negative = f.value <= 0 ? uint8_t(-int(f.value)) : 0;
    q->zero = 0;
    q->faceClass = uint8_t(f.boxCorners >> 12);
}

// Lists the leaf's faces that overlap the query box. A face already in the cache is tested by its
// stored box, without reading its vertices; another is prepared only once its box is known to
// overlap, so rejected faces use up no slot.
void VisitLeaf(KdTree *t, const KdLeaf &leaf) {
    if (!Overlaps(leaf.min, leaf.max))
        return;
    for (int i = 0; i < leaf.faceCount && !Kd.overflow; i++) {
        // KD_NOT_CACHED is 255, above the last slot number, so the range test alone turns away an
        // uncached face before cacheOwner is indexed.
        KdFace &f = t->faces[leaf.firstFace + i];
        // A slot counts only when the cache agrees that this face owns it.
        if (f.cacheSlot < KD_CACHE_SIZE && t->cacheOwner[f.cacheSlot] == &f) {
            KdCachedQuad *q = &t->quadCache[f.cacheSlot];
            if (Overlaps({q->box[0], q->box[2], q->box[4]}, {q->box[1], q->box[3], q->box[5]}))
                Append(t, q);
            continue;
        }
        ZoVec c[4], min, max;
        if (!FaceCorners(t, f, c))
            continue;
        FaceBox(f, c, &min, &max);
        if (!Overlaps(min, max))
            continue;
        // Slots are handed out in a ring: after slot 249 the counter stands at 250 and the next
        // face wraps to 0.
        if (t->nextCacheSlot >= KD_CACHE_SIZE)
            t->nextCacheSlot = 0;
        const int slot = t->nextCacheSlot++;
        // The face losing the slot is marked uncached, so that its cacheSlot and the owner table
        // keep agreeing.
        if (t->cacheOwner[slot])
            t->cacheOwner[slot]->cacheSlot = KD_NOT_CACHED;
        t->cacheOwner[slot] = &f;
        f.cacheSlot = uint8_t(slot);
        Prepare(&t->quadCache[slot], f, c);
        Append(t, &t->quadCache[slot]);
    }
}

void BoxWalk(KdTree *t, int n, int depth) {
    const KdNode *node = CheckNode(t, n, depth);
    if (!node || Kd.overflow)
        return;
    if (node->axis == KD_LEAF_AXIS) {
        VisitLeaf(t, t->leaves[node->child]);
        return;
    }
    const int k = node->axis;
    // Each test proves that one child lies wholly outside the query box on this axis. The
    // children's ranges may overlap or leave a gap, so when neither test holds both are walked.
    if (Axis(Kd.boxMin, k) > node->lowMax) {
        BoxWalk(t, n + 1, depth + 1);
    } else if (Axis(Kd.boxMax, k) < node->highMin) {
        BoxWalk(t, node->child, depth + 1);
    } else {
        BoxWalk(t, n + 1, depth + 1);
        BoxWalk(t, node->child, depth + 1);
    }
}

// Calls visit(face index, corners) for each face of the leaf with valid vertices.
template <class Visit> int EachFace(KdTree *t, const KdLeaf &leaf, Visit visit) {
    // No early exit: a later face of the leaf may be nearer than one already hit. A face with a
    // bad vertex number is passed over and the rest are still tested.
    int hit = 0;
    for (int i = 0; i < leaf.faceCount; i++) {
        const int index = leaf.firstFace + i;
        ZoVec c[4];
        if (FaceCorners(t, t->faces[index], c))
            hit |= visit(index, t->faces[index], c);
    }
    return hit;
}

// Finds the nearest surface straight below p. *best is both limit and result: only a drop shorter
// than it is accepted, and *normal is written together with it, so both keep the caller's values
// on a miss.
int DropWalk(KdTree *t, const ZoVec &p, float *best, ZoVec *normal, int n, int depth) {
    const KdNode *node = CheckNode(t, n, depth);
    if (!node)
        return 0;
    if (node->axis != KD_LEAF_AXIS) {
        const int k = node->axis;
        const float v = Axis(p, k);
        // The y axis is left out because the point falls towards smaller y. From y 50 with lowMax
        // 10 the whole low child is still underneath, whereas on x or z being past lowMax rules
        // that child out.
        if (k != 1 && node->lowMax < v)
            return DropWalk(t, p, best, normal, n + 1, depth + 1);
        // On y this means that everything under the high child lies above the point, where a drop
        // cannot reach it.
        if (v < node->highMin)
            return DropWalk(t, p, best, normal, node->child, depth + 1);
        const int high = DropWalk(t, p, best, normal, n + 1, depth + 1);
        return DropWalk(t, p, best, normal, node->child, depth + 1) | high;
    }
    const KdLeaf &leaf = t->leaves[node->child];
    // There is no test against max.y, because a point above the leaf can still fall onto it.
    if (p.x < leaf.min.x || p.y < leaf.min.y || p.z < leaf.min.z || leaf.max.x < p.x ||
        leaf.max.z < p.z)
        return 0;
    return EachFace(t, leaf, [&](int, const KdFace &f, const ZoVec c[4]) {
        ZoVec min, max;
        FaceBox(f, c, &min, &max);
        if (!(min.x <= p.x && p.x <= max.x && min.z <= p.z && p.z <= max.z && min.y <= p.y))
            return 0;
        int hit = 0;
        for (int i = 0; i < (IsTriangle(f) ? 1 : 2); i++) {
            ZoVec tri[3];
            FaceTriangle(c, i, tri);
            const float d = KdTriRayDown(&p, &tri[0], &tri[1], &tri[2]);
            // Strictly smaller, so of two surfaces at the same distance the first one found keeps
            // its normal. That normal is left unnormalised; its length is twice the triangle's
            // area.
            if (d >= 0.0f && d < *best) {
                *best = d;
                *normal = i ? Cross(Sub(c[1], c[2]), Sub(c[1], c[3]))
                            : Cross(Sub(c[1], c[0]), Sub(c[1], c[2]));
                hit = 1;
            }
        }
        return hit;
    });
}

// Tests the face's triangles against the ray; a hit shortens *length.
int RayFace(const KdFace &f, const ZoVec c[4], const ZoVec &o, const ZoVec &d, float *length) {
    int hit = 0;
    for (int i = 0; i < (IsTriangle(f) ? 1 : 2); i++) {
        ZoVec tri[3];
        FaceTriangle(c, i, tri);
        const float r = KdTriRay(&o, &d, &tri[0], &tri[1], &tri[2]);
        // An equal distance is accepted as well, so a triangle lying exactly at the limit counts
        // and, in a tie, the last one tested wins.
        if (r >= 0.0f && r <= *length) {
            *length = r;
            hit = 1;
        }
    }
    return hit;
}

int SegmentWalk(KdTree *t, int n, int depth) {
    const KdNode *node = CheckNode(t, n, depth);
    if (!node)
        return 0;
    if (node->axis != KD_LEAF_AXIS) {
        const int k = node->axis;
        const float s = Axis(Kd.rayOrigin, k), e = Axis(Kd.rayEnd, k);
        // A child is dropped only when both ends of the segment lie beyond its bound, since then
        // no point between them can reach it.
        if (node->lowMax < s && node->lowMax < e)
            return SegmentWalk(t, n + 1, depth + 1);
        if (s < node->highMin && e < node->highMin)
            return SegmentWalk(t, node->child, depth + 1);
        // Near is the side the segment starts from: the low child when the coordinate grows,
        // otherwise the high one. The far child is walked only if the near one reports no hit.
        const int nearChild = s < e ? node->child : n + 1;
        const int farChild = s < e ? n + 1 : node->child;
        return SegmentWalk(t, nearChild, depth + 1) || SegmentWalk(t, farChild, depth + 1);
    }
    const KdLeaf &leaf = t->leaves[node->child];
    if (!KdSegmentHitsBox(&leaf.min, &leaf.max))
        return 0;
    return EachFace(t, leaf, [&](int, const KdFace &f, const ZoVec c[4]) {
        ZoVec min, max;
        FaceBox(f, c, &min, &max);
        if (!KdSegmentHitsBox(&min, &max))
            return 0;
        return RayFace(f, c, Kd.rayOrigin, Kd.rayDir, &Kd.rayBest);
    });
}

// Walks with its own origin and length instead of Kd. *length goes in as the farthest distance
// accepted and is shortened by a hit, counted in multiples of d from this call's origin o.
int RayWalk(KdTree *t, const ZoVec &o, const ZoVec &d, float *length, int n, int depth) {
    const KdNode *node = CheckNode(t, n, depth);
    if (!node)
        return 0;
    if (node->axis != KD_LEAF_AXIS) {
        const int k = node->axis;
        const float ok = Axis(o, k), dk = Axis(d, k);
        // Goes on into the child beyond `plane` from the point where the ray crosses it.
        auto beyond = [&](int child, float plane) {
            // Distances inside the child count from the crossing point, so tp is taken off before
            // the call and added back after it. With ok 10, dk -1, plane 4 and length 20, tp is 6
            // and 14 remain; a hit 3 further on gives 9. The callers make sure that dk is not
            // zero.
            const float tp = (plane - ok) / dk;
            const ZoVec entry = Add(o, Scale(d, tp));
            float rest = *length - tp;
            const int hit = RayWalk(t, entry, d, &rest, child, depth + 1);
            *length = rest + tp;
            return hit;
        };
        if (ok <= node->highMin) {
            const int hit = RayWalk(t, o, d, length, node->child, depth + 1);
            // The high child is skipped only if the hit lies before its range begins. With ok 0,
            // dk 1 and highMin 5, a hit at 3 settles it, while one at 7 might still be beaten by a
            // face of the high child.
            if (dk > 0.0f && !(hit && ok + dk * *length <= node->highMin))
                return beyond(n + 1, node->highMin) | hit;
            return hit;
        }
        if (node->lowMax <= ok) {
            const int hit = RayWalk(t, o, d, length, n + 1, depth + 1);
            // Mirror case going down: the low child is skipped only if the hit point is still at
            // or above lowMax.
            if (dk < 0.0f && !(hit && !(ok + dk * *length < node->lowMax)))
                return beyond(node->child, node->lowMax) | hit;
            return hit;
        }
        // The origin lies where both children's ranges overlap, so both are walked from it. The
        // second call starts with the length the first may have shortened.
        const int high = RayWalk(t, o, d, length, n + 1, depth + 1);
        return RayWalk(t, o, d, length, node->child, depth + 1) | high;
    }
    const KdLeaf &leaf = t->leaves[node->child];
    const float enter = KdRayBoxEntry(&o, &d, &leaf.min, &leaf.max);
    // Once *length has shrunk, leaves that the ray enters at or past the hit are rejected here
    // without touching their faces.
    if (!(enter >= 0.0f && enter < *length))
        return 0;
    return EachFace(t, leaf, [&](int, const KdFace &f, const ZoVec c[4]) {
        ZoVec min, max;
        FaceBox(f, c, &min, &max);
        const float at = KdRayBoxEntry(&o, &d, &min, &max);
        if (!(at >= 0.0f && at < *length))
            return 0;
        return RayFace(f, c, o, d, length);
    });
}

int SphereWalk(KdTree *t, int n, int depth) {
    const KdNode *node = CheckNode(t, n, depth);
    if (!node)
        return 0;
    if (node->axis != KD_LEAF_AXIS) {
        const int k = node->axis;
        const float s = Axis(Kd.sweepStart, k), d = Axis(Kd.sweepDelta, k);
        int hit = 0;
        if (s <= node->highMin) {
            hit = SphereWalk(t, node->child, depth + 1);
            if (d > 0.0f)
                hit |= SphereWalk(t, n + 1, depth + 1);
        } else if (node->lowMax <= s) {
            hit = SphereWalk(t, n + 1, depth + 1);
            if (d < 0.0f)
                hit |= SphereWalk(t, node->child, depth + 1);
        } else {
            hit = SphereWalk(t, n + 1, depth + 1);
            hit |= SphereWalk(t, node->child, depth + 1);
        }
        return hit;
    }
    const KdLeaf &leaf = t->leaves[node->child];
    // The box test allows for the radius by growing the box, so a leaf counts even if only the
    // sphere's rim reaches it.
    const float enter =
        KdSphereBoxEntry(&Kd.sweepStart, &Kd.sweepDelta, Kd.radius, &leaf.min, &leaf.max);
    if (!(enter >= 0.0f && enter < Kd.sweepBest))
        return 0;
    return EachFace(t, leaf, [&](int index, const KdFace &f, const ZoVec c[4]) {
        ZoVec min, max;
        FaceBox(f, c, &min, &max);
        const float at = KdSphereBoxEntry(&Kd.sweepStart, &Kd.sweepDelta, Kd.radius, &min, &max);
        if (!(at >= 0.0f && at < Kd.sweepBest))
            return 0;
        int hit = 0;
        for (int i = 0; i < (IsTriangle(f) ? 1 : 2); i++) {
            ZoVec tri[3];
            FaceTriangle(c, i, tri);
            const float r = KdSphereTriangle(&tri[0], &tri[1], &tri[2], &Kd.sweepStart,
                                             &Kd.sweepDelta, Kd.radius);
            // The lower bound drops both the -1 of a miss and contacts that lie before the start
            // of the sweep.
            if (r >= 0.0f && r <= Kd.sweepBest) {
                Kd.sweepBest = r;
                Kd.hitFace = index;
                Kd.hitTriangle = i;
                hit = 1;
            }
        }
        return hit;
    });
}

// Narrows [*lo, *hi] by one slab; false when the ray misses it.
bool Slab(float o, float d, float parallel, float min, float max, float recip, float *lo,
          float *hi) {
    // A ray that counts as parallel never crosses the slab's planes: it passes if it starts
    // between them and leaves the range unchanged. Returning here also keeps recip unused, which
    // matters because callers pass 0 for it in this case.
    if (std::fabs(d) < parallel || d == 0.0f)
        return min <= o && o <= max;
    // Entry and exit parameters of the slab. For o 0, d 2, min 4 and max 8, recip is 0.5 and they
    // are 2 and 4. A negative d gives them in reverse, hence the swap below.
    float a = (min - o) * recip, b = (max - o) * recip;
    if (a > b) {
        const float s = a;
        a = b, b = s;
    }
    if (a > *lo)
        *lo = a;
    if (b < *hi)
        *hi = b;
    return *lo <= *hi;
}

} // namespace

// Clears only the query state shared by the walks; a tree's own cache and result list are put back
// by KdTreeInit.
void KdTreeReset() {
    Kd = KdState{};
}

// Must run before the first box query, because VisitLeaf writes through every cacheOwner entry
// that is not null. A wrong version is only reported; the tree is set up all the same.
void KdTreeInit(KdTree *tree) {
    if (tree->version < KD_VERSION)
        ZoErrorProlog(kSource, __LINE__)("Terrain Data Discrepency : Re-Convert Data\n");
    else if (tree->version > KD_VERSION)
        ZoErrorProlog(kSource, __LINE__)("Terrain Data Discrepency : Update Code\n");
    // Faces keep their old cacheSlot. Clearing the owners is enough, as VisitLeaf accepts a slot
    // only when its owner entry points back to the face.
    tree->nextCacheSlot = 0;
    for (auto &owner : tree->cacheOwner)
        owner = nullptr;
    tree->resultCount = 1;
}

// The list belongs to the tree and the next query rewrites it; its entries point into quadCache,
// whose slots later queries reuse.
uint32_t *KdTreeBoxQuery(KdTree *tree, const ZoVec *min, const ZoVec *max) {
    Kd.boxMin = *min;
    Kd.boxMax = *max;
    Kd.overflow = 0;
    tree->resultCount = 1;
    BoxWalk(tree, 0, 0);
    // The two closing zero words only where the list has room for them.
    for (int k = tree->resultCount; k < tree->resultCount + 2 && k < KD_CACHE_SIZE; k++)
        tree->results[k] = 0;
    // Three quads leave resultCount at 4, so the header reads 3, the pointers fill words 1 to 3
    // and the zeros words 4 and 5. A list of 249 quads has no room for zeros, so readers should go
    // by the count.
    tree->results[0] = uint32_t(tree->resultCount - 1) & 0xFFFFu;
    return tree->results;
}

uint32_t *KdTreeSweepBoxQuery(KdTree *tree, const ZoVec *start, const ZoVec *move, float margin) {
    float lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        const float s = Axis(*start, k), m = Axis(*move, k);
        // The sign of the move decides which end is the lower one. For start 10, move -4 and
        // margin 0.5 the range is 5.48 to 10.52, the 0.02 being added on both sides.
        if (m > 0.0f) {
            lo[k] = s - 0.02f - margin;
            hi[k] = s + m + 0.02f + margin;
        } else {
            lo[k] = s + m - 0.02f - margin;
            hi[k] = s + 0.02f + margin;
        }
    }
    const ZoVec min = {lo[0], lo[1], lo[2]}, max = {hi[0], hi[1], hi[2]};
    return KdTreeBoxQuery(tree, &min, &max);
}

// The caller sets *best to the longest drop it accepts, and may start from any node to search only
// that subtree.
int KdTreeDrop(KdTree *tree, const ZoVec *point, float *best, ZoVec *normal, int node) {
    Kd.rayOrigin = *point;
    Kd.rayDir = {0.0f, -1.0f, 0.0f};
    return DropWalk(tree, *point, best, normal, node, 0);
}

int KdTreeGroundHeight(KdTree *tree, const ZoVec *point, float *height, ZoVec *normal) {
    // On a miss best keeps this value and *height becomes hugely negative, so the return value has
    // to be tested before the height is used.
    float best = FLT_MAX;
    const int hit = KdTreeDrop(tree, point, &best, normal, 0);
    *height = point->y - best;
    return hit;
}

// *point receives the hit, or the segment's end on a miss, or the start when the segment has no
// length.
int KdTreeSegmentCast(KdTree *tree, const ZoVec *start, const ZoVec *end, ZoVec *point) {
    Kd.rayOrigin = *start;
    Kd.rayEnd = *end;
    Kd.rayDelta = Sub(*end, *start);
    const float len = std::sqrt(Dot(Kd.rayDelta, Kd.rayDelta));
    Kd.outPoint = point;
    *point = *start;
    if (!(len > 0.0f))
        return 0; // a zero segment has no direction: nothing is hit
    // A unit direction makes the triangle test return true lengths, which can be compared with
    // rayBest; the box test uses the unscaled rayDelta instead.
    Kd.rayDir = Scale(Kd.rayDelta, 1.0f / len);
    Kd.rayBest = len;
    const ZoVec &d = Kd.rayDelta;
    // The zeros only avoid a division; Slab answers for an axis without movement before it reads
    // the reciprocal.
    Kd.rayRecip = {d.x != 0.0f ? 1.0f / d.x : 0.0f, d.y != 0.0f ? 1.0f / d.y : 0.0f,
                   d.z != 0.0f ? 1.0f / d.z : 0.0f};
    const int hit = SegmentWalk(tree, 0, 0);
    *point = Add(*start, Scale(Kd.rayDir, Kd.rayBest));
    return hit;
}

int KdTreeRayCast(KdTree *tree, const ZoVec *origin, const ZoVec *dir, float *length, int node) {
    return RayWalk(tree, *origin, *dir, length, node, 0);
}

int KdTreeSphereSweep(KdTree *tree, const ZoVec *start, const ZoVec *end, ZoVec *centre,
                      ZoVec *contact, float radius) {
    Kd.sweepStart = *start;
    Kd.sweepDelta = Sub(*end, *start);
    Kd.radius = radius;
    Kd.sweepBest = 1.0f;
    Kd.hitFace = -1;
    Kd.hitTriangle = 0;
    // The outcome is read from Kd rather than from the return value. *centre is then the sphere's
    // centre at first contact, or the end of the sweep if nothing was hit.
    SphereWalk(tree, 0, 0);
    *centre = Add(*start, Scale(Kd.sweepDelta, Kd.sweepBest));
    // A touch at exactly 1 may have set hitFace but still counts as a miss. *contact is not
    // written on this path.
    if (!(Kd.sweepBest >= 0.0f && Kd.sweepBest < 1.0f) || Kd.hitFace < 0)
        return 0;
    ZoVec c[4], tri[3];
    if (!FaceCorners(tree, tree->faces[Kd.hitFace], c))
        return 0;
    // The walk keeps only which triangle was hit, so its corners are fetched again to find the
    // point on it nearest to the final centre.
    FaceTriangle(c, Kd.hitTriangle, tri);
    KdClosestOnTriangle(&tri[0], &tri[1], &tri[2], centre, contact);
    return 1;
}

// One-sided ray test that puts off the only division to the end by comparing u and v with det. For
// a (0,0,0), b (4,0,0), c (0,0,4) and a ray down from (1,3,1), det is 16, u and v are 4, and the
// result is 48 / 16 = 3. A triangle behind the origin gives a negative value, so callers must
// check the sign.
float KdTriRay(const ZoVec *origin, const ZoVec *dir, const ZoVec *a, const ZoVec *b,
               const ZoVec *c) {
    const ZoVec e1 = Sub(*b, *a), e2 = Sub(*c, *a);
    if (Dot(Cross(e1, e2), *dir) < 0.0f)
        return -1.0f;
    const ZoVec p = Cross(e2, *dir);
    const float det = Dot(e1, p);
    // Turns away rays that run almost along the plane, triangles without area and NaN, so the
    // final division is by at least 1e-7.
    if (!(det >= 1e-7f))
        return -1.0f;
    const ZoVec s = Sub(*origin, *a);
    const float u = Dot(s, p);
    if (u < 0.0f || u > det)
        return -1.0f;
    const ZoVec q = Cross(e1, s);
    const float v = Dot(*dir, q);
    if (v < 0.0f || u + v > det)
        return -1.0f;
    return Dot(e2, q) / det;
}

float KdTriRayDown(const ZoVec *origin, const ZoVec *a, const ZoVec *b, const ZoVec *c) {
    const ZoVec down = {0.0f, -1.0f, 0.0f};
    return KdTriRay(origin, &down, a, b, c);
}

int KdSegmentHitsBox(const ZoVec *min, const ZoVec *max) {
    float lo = -FLT_MAX, hi = FLT_MAX;
    for (int k = 0; k < 3; k++)
        if (!Slab(Axis(Kd.rayOrigin, k), Axis(Kd.rayDelta, k), 0.0f, Axis(*min, k), Axis(*max, k),
                  Axis(Kd.rayRecip, k), &lo, &hi))
            return 0;
    // lo and hi are fractions of the segment, so the box must be met between 0 and 1. For x from 0
    // to 10 and a box from 12 to 14, lo is 1.2 and the box is missed.
    return lo <= hi && hi >= 0.0f && lo <= 1.0f;
}

float KdRayBoxEntry(const ZoVec *origin, const ZoVec *dir, const ZoVec *min, const ZoVec *max) {
    // Starting at 0 makes an origin inside the box return 0 and a box wholly behind it fail, since
    // hi then drops below lo.
    float lo = 0.0f, hi = FLT_MAX;
    for (int k = 0; k < 3; k++) {
        const float d = Axis(*dir, k);
        // The parallel limit here and the one guarding the reciprocal must stay equal; otherwise
        // Slab would calculate with a reciprocal of 0. The limit is absolute, so the scale of dir
        // matters.
        if (!Slab(Axis(*origin, k), d, 0.001f, Axis(*min, k), Axis(*max, k),
                  std::fabs(d) < 0.001f ? 0.0f : 1.0f / d, &lo, &hi))
            return -1.0f;
    }
    return lo;
}

float KdSphereBoxEntry(const ZoVec *start, const ZoVec *delta, float r, const ZoVec *min,
                       const ZoVec *max) {
    float lo = 0.0f, hi = FLT_MAX;
    for (int k = 0; k < 3; k++) {
        const float d = Axis(*delta, k);
        // Grows the box by r on each side and sweeps the centre as a ray. Near edges and corners
        // this admits more than the sphere really touches, which the triangle test sorts out.
        if (!Slab(Axis(*start, k), d, 1e-5f, Axis(*min, k) - r, Axis(*max, k) + r,
                  std::fabs(d) < 1e-5f ? 0.0f : 1.0f / d, &lo, &hi))
            return -1.0f;
    }
    return lo;
}

float KdSphereTriangle(const ZoVec *a, const ZoVec *b, const ZoVec *c, const ZoVec *start,
                       const ZoVec *delta, float r) {
    const ZoVec cross = Cross(Sub(*c, *a), Sub(*b, *a));
    if (!(Dot(cross, cross) > 0.0f))
        return -1.0f; // a degenerate triangle has no plane
    const ZoVec n = Normalise(cross);
    const float dist = Dot(Sub(*start, *a), n), vel = Dot(n, *delta);
    // Only movement against the normal can hit; a sphere at rest, sliding along the plane or
    // leaving it is a miss.
    if (!(vel < 0.0f))
        return -1.0f;
    float f;
    ZoVec p;
    if (dist > r) {
        // Fraction at which the centre is exactly r from the plane: distance 5, radius 1 and
        // velocity -8 give (1 - 5) / -8 = 0.5.
        f = (r - dist) / vel;
        p = Add(*start, Scale(*delta, f));
    } else if (dist >= 0.0f) {
        // The sphere already reaches the plane, so the start itself is the position to examine. A
        // centre behind the plane is a miss.
        f = 0.0f;
        p = *start;
    } else {
        return -1.0f;
    }
    const ZoVec e1 = Sub(*b, *a), e2 = Sub(*c, *a);
    const float d1 = Dot(e1, Sub(p, *a)), d2 = Dot(e2, Sub(p, *a));
    // From here on the position p is sorted by the part of the triangle nearest to it, with the
    // same tests as KdClosestOnTriangle. Over a corner or an edge the plane contact does not
    // count, and the sweep is solved against that point or line; only over the interior does f
    // stand.
    if (d1 <= 0.0f && d2 <= 0.0f)
        return KdSpherePoint(a, start, delta, r);
    const float d3 = Dot(e1, Sub(p, *b)), d4 = Dot(e2, Sub(p, *b));
    if (d3 >= 0.0f && d4 <= d3)
        return KdSpherePoint(b, start, delta, r);
    if (d1 * d4 - d3 * d2 <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return KdSphereLine(a, b, start, delta, r);
    const float d5 = Dot(e1, Sub(p, *c)), d6 = Dot(e2, Sub(p, *c));
    if (d6 >= 0.0f && d5 <= d6)
        return KdSpherePoint(c, start, delta, r);
    if (d5 * d2 - d1 * d6 <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return KdSphereLine(a, c, start, delta, r);
    if (d3 * d6 - d5 * d4 <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return KdSphereLine(b, c, start, delta, r);
    return f;
}

float KdSpherePoint(const ZoVec *p, const ZoVec *start, const ZoVec *delta, float r) {
    const ZoVec m = Sub(*start, *p);
    const float a = Dot(*delta, *delta), b = 2.0f * Dot(m, *delta), c = Dot(m, m) - r * r;
    const float disc = b * b - 4.0f * a * c;
    if (!(a > 0.0f) || disc < 0.0f)
        return -1.0f; // a sweep that does not move meets nothing
    // Solves for the centre being r away from p and takes the smaller root, the first touch. With
    // p 5 ahead, a move of 10 and r 1, a is 100, b is -100, c is 24 and the result is 0.4. It is
    // negative when the sphere already covers p at the start.
    return (-b - std::sqrt(disc)) / (2.0f * a);
}

float KdSphereLine(const ZoVec *a, const ZoVec *b, const ZoVec *start, const ZoVec *delta,
                   float r) {
    const ZoVec e = Sub(*b, *a), m = Sub(*start, *a);
    const ZoVec ed = Cross(e, *delta), em = Cross(e, m);
    // Cross products with e measure the distance to the line multiplied by e's length, so r is
    // scaled by the same factor and e need not be a unit vector. The line is endless here; the
    // caller has already chosen the edge.
    const float qa = Dot(ed, ed), qb = Dot(em, ed), qc = Dot(em, em) - r * r * Dot(e, e);
    // qb is half the usual linear coefficient, so the factors 4 and 2 of the quadratic formula
    // drop out.
    const float disc = qb * qb - qa * qc;
    if (!(qa > 0.0f) || disc < 0.0f)
        return -1.0f; // moving along the line never closes on it
    return (-qb - std::sqrt(disc)) / qa;
}

float KdSphereEdgeBound(const ZoVec *start, const ZoVec *delta, const ZoVec *a, const ZoVec *b,
                        float r) {
    const ZoVec sa = Sub(*start, *a), sb = Sub(*start, *b);
    const float reach = std::sqrt(Dot(Sub(*b, *a), Sub(*b, *a))) + r;
    const float qa = 2.0f * Dot(*delta, *delta), qb = 2.0f * Dot(Add(sa, sb), *delta);
    // Solves for the moment when the squared distances from the centre to both ends add up to
    // reach squared. Such points form a sphere around the edge's midpoint.
    const float qc = Dot(sa, sa) + Dot(sb, sb) - reach * reach;
    const float disc = qb * qb - 4.0f * qa * qc;
    if (!(qa > 0.0f) || disc < 0.0f)
        return -1.0f;
    return (-qb - std::sqrt(disc)) / (2.0f * qa);
}

void KdClosestOnTriangle(const ZoVec *a, const ZoVec *b, const ZoVec *c, const ZoVec *p,
                         ZoVec *out) {
    const ZoVec e1 = Sub(*b, *a), e2 = Sub(*c, *a);
    const float d1 = Dot(e1, Sub(*p, *a)), d2 = Dot(e2, Sub(*p, *a));
    if (d1 <= 0.0f && d2 <= 0.0f) {
        *out = *a;
        return;
    }
    const float d3 = Dot(e1, Sub(*p, *b)), d4 = Dot(e2, Sub(*p, *b));
    if (d3 >= 0.0f && d4 <= d3) {
        *out = *b;
        return;
    }
    // vc, vb and va are the unscaled weights of corners c, b and a; a weight that is not positive
    // puts p beyond the opposite edge.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) {
        // For a (0,0,0), b (4,0,0), c (0,4,0) and p (1,-2,0), d1 is 4 and d3 is -12, so the
        // fraction is 4 / 16 and the point is (1,0,0).
        const float den = d1 - d3;
        *out = Add(*a, Scale(e1, den > 0.0f ? d1 / den : 0.0f));
        return;
    }
    const float d5 = Dot(e1, Sub(*p, *c)), d6 = Dot(e2, Sub(*p, *c));
    if (d6 >= 0.0f && d5 <= d6) {
        *out = *c;
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) {
        const float den = d2 - d6;
        *out = Add(*a, Scale(e2, den > 0.0f ? d2 / den : 0.0f));
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f) {
        const float den = (d4 - d3) + (d5 - d6);
        *out = Add(*b, Scale(Sub(*c, *b), den > 0.0f ? (d4 - d3) / den : 0.0f));
        return;
    }
    const float sum = va + vb + vc;
    // A triangle without area can leave no weights to divide by, and corner a is the answer then.
    if (!(sum != 0.0f)) {
        *out = *a;
        return;
    }
    *out = Add(*a, Add(Scale(e1, vb / sum), Scale(e2, vc / sum)));
}

void KdClosestSegmentPoints(const ZoVec *p0, const ZoVec *d, const ZoVec *q0, const ZoVec *e,
                            ZoVec *onP, ZoVec *onQ) {
    float s, t;
    KdSegmentApproach(p0, d, q0, e, &s, &t);
    *onP = Add(*p0, Scale(*d, s));
    *onQ = Add(*q0, Scale(*e, t));
}

float KdSegmentApproach(const ZoVec *p0, const ZoVec *d, const ZoVec *q0, const ZoVec *e, float *s,
                        float *t) {
    const ZoVec w = Sub(*q0, *p0);
    const float a = Dot(*d, *d), b = Dot(*d, *e), c = Dot(*e, *e);
    const float wd = Dot(w, *d), we = Dot(w, *e);
    const float den = a * c - b * b;
    float ss = 0.0f, tt = 0.0f;
    // The limit scales with both lengths, so long and short segments are judged parallel alike.
    // Otherwise the pair of linear equations for the nearest points of the two endless lines is
    // solved directly.
    if (den > 1e-12f * a * c && den > 0.0f) {
        ss = (wd * c - b * we) / den;
        tt = (b * wd - a * we) / den;
    } else if (c > 0.0f) {
        tt = -we / c; // parallel or a point: the nearest point of the second to the first start
    } else if (a > 0.0f) {
        // The second segment is a point, so it is projected onto the first: d (10,0,0) and w
        // (3,4,0) give 30 / 100 = 0.3. If both are points, both parameters stay 0.
        ss = wd / a;
    }
    // Each parameter is limited to its own segment separately, after the solution for endless
    // lines.
    ss = Clamp01(ss);
    tt = Clamp01(tt);
    *s = ss;
    *t = tt;
    return Dot(w, w) + 2.0f * ss * wd + 2.0f * tt * we + 2.0f * ss * ss * a + 2.0f * tt * tt * c -
           2.0f * ss * tt * b;
}
