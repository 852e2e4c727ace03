// Hierarchical objects: attachment points and proximity tests against the
// bounding shapes and collision spheres, the object placed at a matrix.
#include <cstring>

#include "zohgobj.h"
#include "zoplane.h"

namespace {

ZoVec V(const float *p) {
    return {p[0], p[1], p[2]};
}
// Row 3 of a matrix holds its translation; vectors are rows, so in a product the left matrix acts
// first.
ZoVec Row(const VuMtx *m, int r) {
    return {m->m[r][0], m->m[r][1], m->m[r][2]};
}
float DistSq(const ZoVec &a, const ZoVec &b) {
    const float x = a.x - b.x, y = a.y - b.y, z = a.z - b.z;
    return x * x + y * y + z * z;
}

// The point's matrix, followed by its joint's when it has one.
void PointLocal(const ZoHGobj *o, uint8_t k, const VuMtx *joints, VuMtx *out) {
    // Without a joint the point's matrix is already in object space and joints isn't read.
    // Otherwise joints must hold evaluated object-space matrices.
    const ZoHGobjPoint &p = o->points[k];
    if (p.joint == ZOHGOBJ_NONE)
        *out = p.matrix;
    else
        ZoMtxMul4x4(out, &p.matrix, &joints[p.joint]);
}

// The bounding sphere's centre: height up the object's own axis.
ZoVec Centre(const ZoHGobj *o, const VuMtx *m) {
    // The height is rotated as a direction, so m's translation is counted once, through row 3.
    ZoVec c = Row(m, 3);
    if (o->height != 0.0f) {
        const ZoVec up{0.0f, o->height, 0.0f};
        ZoVec r;
        ZoVecMtxRotate(&r, &up, m);
        ZoVecAdd(&c, &c, &r);
    }
    return c;
}

// The centre the collision tests use: height along the world's up.
ZoVec WorldCentre(const ZoHGobj *o, const VuMtx *m) {
    // With height 2 at (5, 0, 0), tipped so that its y axis lies along world x, the centre is (5,
    // 2, 0) here but (7, 0, 0) in Centre.
    return {m->m[3][0], m->m[3][1] + o->height, m->m[3][2]};
}

} // namespace

// The parent's entry in joints must already be built, so a caller filling that array works from
// parents to children.
void ZoHGobjJointMatrix(const ZoHGobj *o, uint8_t joint, const VuMtx *joints, VuMtx *out) {
    const ZoHGobjJoint &j = o->joints[joint];
    if (j.parent == ZOHGOBJ_NONE)
        *out = j.matrix;
    else
        ZoMtxMul4x4(out, &j.matrix, &joints[j.parent]);
}

void ZoHGobjPointMatrix(const ZoHGobj *o, uint8_t point, const VuMtx *m, const VuMtx *joints,
                        VuMtx *out) {
    VuMtx local;
    PointLocal(o, point, joints, &local);
    ZoMtxMul4x4(out, &local, m);
}

// Needs i below pointMapCount and an entry that isn't ZOHGOBJ_NONE; the Checked form tests both
// first.
void ZoHGobjMappedPointMatrix(const ZoHGobj *o, uint8_t i, const VuMtx *m, const VuMtx *joints,
                              VuMtx *out) {
    ZoHGobjPointMatrix(o, o->pointMap[i], m, joints, out);
}

int ZoHGobjMappedPointMatrixChecked(const ZoHGobj *o, uint8_t i, const VuMtx *m,
                                    const VuMtx *joints, VuMtx *out) {
    // The count is tested first, so the map isn't read past its end. On 0, out is left as it was.
    if (i >= o->pointMapCount || o->pointMap[i] == ZOHGOBJ_NONE)
        return 0;
    ZoHGobjMappedPointMatrix(o, i, m, joints, out);
    return 1;
}

// The joint's object-space matrix is carried on by m. The index and the map entry must be valid,
// as for points.
void ZoHGobjMappedJointMatrix(const ZoHGobj *o, uint8_t i, const VuMtx *m, const VuMtx *joints,
                              VuMtx *out) {
    ZoMtxMul4x4(out, &joints[o->jointMap[i]], m);
}

int ZoHGobjMappedJointMatrixChecked(const ZoHGobj *o, uint8_t i, const VuMtx *m,
                                    const VuMtx *joints, VuMtx *out) {
    if (i >= o->jointMapCount || o->jointMap[i] == ZOHGOBJ_NONE)
        return 0;
    ZoHGobjMappedJointMatrix(o, i, m, joints, out);
    return 1;
}

int ZoHGobjSphereTest(const ZoHGobj *o, const VuMtx *m, const float p[3], float r) {
    const float reach = o->radius + r;
    // Touching counts as a hit: radius 2, r 1 and a distance of exactly 3 give 9 <= 9.
    return DistSq(Centre(o, m), V(p)) <= reach * reach;
}

int ZoHGobjBoxTest(const ZoHGobj *o, const VuMtx *m, const float p[3], float r) {
    ZoVec q;
    const ZoVec pv = V(p);
    // In object space the box is axis-aligned. Each face moves out by r, so corners stay square:
    // with max (1, 1, 1) and r 1, the point (1.9, 1.9, 1.9) passes though it is about 1.56 from
    // the corner.
    ZoVecMtxInvTransform(&q, &pv, m);
    return q.x >= o->min.x - r && q.x <= o->max.x + r && q.y >= o->min.y - r &&
           q.y <= o->max.y + r && q.z >= o->min.z - r && q.z <= o->max.z + r;
}

int ZoHGobjCylinderTest(const ZoHGobj *o, const VuMtx *m, const float p[3], float r) {
    ZoVec q;
    const ZoVec pv = V(p);
    ZoVecMtxInvTransform(&q, &pv, m);
    // The cylinder stands along the object's y axis. Its ends also move out by r: base 0, height 4
    // and r 1 accept y from -1 to 5.
    const float reach = o->cylRadius + r;
    return q.x * q.x + q.z * q.z <= reach * reach && q.y >= o->cylBase - r &&
           q.y <= o->cylBase + o->cylHeight + r;
}

int ZoHGobjSegmentSphereTest(const ZoHGobj *o, const VuMtx *m, const float p0[3],
                             const float p1[3], float r) {
    ZoVec c = Row(m, 3);
    if (o->height != 0.0f) {
        const ZoVec up{0.0f, o->height, 0.0f};
        // The full transform already includes the translation, so it replaces c where Centre adds
        // to it.
        ZoVecMtxTransform(&c, &up, m);
    }
    const ZoVec a = V(p0), b = V(p1);
    const float reach = r + o->radius;
    // Strictly less, so a segment that just touches the sphere misses, unlike the point test.
    return ZoPointSegDistSq(&a, &b, &c) < reach * reach;
}

int ZoHGobjSegmentBoxTest(const ZoHGobj *o, const VuMtx *m, const float p0[3], const float p1[3],
                          float r) {
    // Growing the box by r lets the rest treat the moving sphere as a bare segment.
    const ZoVec mn{o->min.x - r, o->min.y - r, o->min.z - r};
    const ZoVec mx{o->max.x + r, o->max.y + r, o->max.z + r};
    const ZoVec w0 = V(p0), w1 = V(p1);
    ZoVec a, b;
    ZoVecMtxInvTransform(&a, &w0, m);
    ZoVecMtxInvTransform(&b, &w1, m);
    // The face choice below reads bits 0 to 2 as beyond mx on x, y, z and bits 3 to 5 as beyond
    // mn. No bits means the end is inside.
    const int ca = ZoPointBoxOutcode(&a, &mx, &mn), cb = ZoPointBoxOutcode(&b, &mx, &mn);
    if (!ca || !cb)
        return 1;
    // Both ends beyond one face can't cross the box. This also drops a zero-length segment, whose
    // codes are equal, before it is normalised.
    if (ca & cb)
        return 0;
    ZoVec u, d;
    ZoVecSub(&d, &b, &a);
    ZoVecNormalise(&u, &d);
    const float av[3] = {a.x, a.y, a.z}, uv[3] = {u.x, u.y, u.z};
    const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    // The segment can only enter through a face that a lies beyond. For a box of -1 to 1, a (3, 0,
    // 0) and b (-3, 1.2, 0), it meets x = 1 at y = 0.4, inside the face, so it hits.
    for (int axis = 0; axis < 3; axis++) {
        float face;
        if (ca & (1 << axis))
            face = hi[axis];
        else if (ca & (8 << axis))
            face = lo[axis];
        else
            continue;
        if (uv[axis] == 0.0f)
            continue;
        const float t = (face - av[axis]) / uv[axis];
        const int s = (axis + 1) % 3, w = (axis + 2) % 3;
        const float ps = av[s] + t * uv[s], pw = av[w] + t * uv[w];
        if (ps > lo[s] && ps < hi[s] && pw > lo[w] && pw < hi[w])
            return 1;
    }
    return 0;
}

int ZoHGobjCollisionSphereTest(const ZoHGobj *o, const VuMtx *m, const VuMtx *joints,
                               const float p[3], float *centre, float r) {
    const ZoVec c = WorldCentre(o, m), pv = V(p);
    const float reach = o->radius + r;
    // The bounding sphere gates everything: a joint sphere that reaches outside it isn't found
    // there.
    if (!(DistSq(pv, c) < reach * reach))
        return 0;
    // The centre reported is the bounding one, even when a joint sphere made the hit. It is
    // written only on a hit.
    const auto hit = [&]() {
        if (centre)
            centre[0] = c.x, centre[1] = c.y, centre[2] = c.z;
        return 1;
    };
    // With no collision data the bounding hit is enough; with a list that holds no spheres the
    // answer is 0.
    if (!o->collision)
        return hit();
    for (int32_t i = 0; i < o->collision->count; i++) {
        const ZoHGobjShape &s = o->collision->shapes[i];
        if (s.kind != ZOHGOBJ_SHAPE_SPHERE)
            continue;
        const ZoHGobjSphere *sp = static_cast<const ZoHGobjSphere *>(s.shape);
        VuMtx w;
        ZoMtxMul4x4(&w, &joints[sp->joint], m);
        ZoVec q;
        // Bringing the point into the joint's space lets the sphere's centre and radius be used as
        // stored.
        ZoVecMtxInvTransform(&q, &pv, &w);
        const float sr = r + sp->radius;
        if (DistSq(q, V(sp->centre)) < sr * sr)
            return hit();
    }
    return 0;
}

int ZoHGobjGetCollisionSpheres(const ZoHGobj *o, const VuMtx *m, const VuMtx *joints, float *out,
                               int32_t capacity) {
    const int32_t listed = o->collision && o->collision->count > 0 ? o->collision->count : 0;
    // Capacity counts spheres of four floats, the bounding one included. Shapes of other kinds
    // also need room here, though they are skipped below.
    if (capacity < 1 + listed)
        return -1;
    const ZoVec c = WorldCentre(o, m);
    out[0] = c.x, out[1] = c.y, out[2] = c.z, out[3] = o->radius;
    int n = 1;
    for (int32_t i = 0; i < listed; i++) {
        const ZoHGobjShape &s = o->collision->shapes[i];
        if (s.kind != ZOHGOBJ_SHAPE_SPHERE)
            continue;
        const ZoHGobjSphere *sp = static_cast<const ZoHGobjSphere *>(s.shape);
        VuMtx w;
        ZoMtxMulAffine(&w, &joints[sp->joint], m);
        const ZoVec at = V(sp->centre);
        // The sphere's centre goes through joint and object, which leaves its world position in
        // row 3.
        ZoMtxPreTranslate(&w, &at);
        float *e = out + 4 * n++;
        e[0] = w.m[3][0], e[1] = w.m[3][1], e[2] = w.m[3][2], e[3] = sp->radius;
    }
    return n;
}
