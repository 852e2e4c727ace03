// Special terrain. The data block is walked by each object's size field;
// volumes are stepped over by their kinds.
#include "specterr.h"

#include <cmath>
#include <cstring>

#include "../zogamelib_hooks.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zorndr2d.h"

namespace {

struct SpecTerrModule {
    // Not owned: the table lives in memory carved from the builder's cursor, which must outlive
    // its use here.
    SpecialTerrainTable *current;
    int selected; // -1: all
    int star;
};
SpecTerrModule S{nullptr, -1, 1};

constexpr uint32_t kColour = 0xFF40FF40u;

const uint8_t *Bytes(const void *p) {
    return static_cast<const uint8_t *>(p);
}

// The index counts floats, not bytes, so F(d, 16) reads at byte 64. Copying avoids any alignment
// demand on the block.
float F(const uint8_t *p, int i) {
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
}

int32_t Word(const uint8_t *p) {
    int32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

VuMtx Matrix(const uint8_t *p) {
    VuMtx m;
    std::memcpy(&m, p, sizeof m);
    return m;
}

// Shared by the table builder, the debug drawing and the collision test, so the function named in
// the message need not be the one that failed.
void BadKind(int32_t kind) {
    ZO_ERROR("SpecialTerrainInstanceCollideCheck: bad special terrain type <%d>", kind);
}

// The size counts from the start of the object itself, so it has to cover the header and all its
// volumes.
const SpecialTerrainObject *Next(const SpecialTerrainObject *o) {
    return reinterpret_cast<const SpecialTerrainObject *>(Bytes(o) + o->size);
}

// The block's first word is the object count; the objects follow directly.
const SpecialTerrainObject *First(const int32_t *block) {
    return reinterpret_cast<const SpecialTerrainObject *>(block + 1);
}

// An external matrix, when present, takes precedence over the instance's own.
VuMtx InstanceMatrix(const ZoGScnInstance &i) {
    return i.external ? *i.external : i.matrix;
}

ZoVec Abs(const ZoVec &v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void Line(const ZoVec &a, const ZoVec &b) {
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = kColour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = kColour;
    ZoRndrLine3D(v, nullptr, nullptr);
}

// Three axis-aligned lines crossing at c, each 2r long.
void Star(const ZoVec &c, float r) {
    for (int a = 0; a < 3; a++) {
        ZoVec lo = c, hi = c;
        (&lo.x)[a] -= r;
        (&hi.x)[a] += r;
        Line(lo, hi);
    }
}

void DrawObject(const SpecialTerrainObject *o, const VuMtx &m) {
    // This star shows the bounding radius that the collision test uses for its early rejection.
    if (S.star)
        Star(ZoVec{m.m[3][0], m.m[3][1], m.m[3][2]}, o->radius);
    const uint8_t *v = Bytes(o + 1);
    for (int k = 0; k < o->volumeCount; k++) {
        const int32_t kind = Word(v);
        if (!kind) {
            BadKind(kind);
            return;
        }
        // Each volume starts with two words, the kind and the surface value, so its shape data
        // begins at byte 8.
        const uint8_t *d = v + 8;
        ZoVec at{F(d, 0), F(d, 1), F(d, 2)}, moved;
        ZoVecMtxTransform(&moved, &at, &m);
        if (kind == SPECTERR_SPHERE) {
            Star(moved, F(d, 3));
        } else if (kind == SPECTERR_CYLINDER) {
            // The line rises along world y whatever the instance's rotation, as the collision test
            // also treats cylinders as upright. Their radius is not drawn.
            Line(moved, ZoVec{moved.x, moved.y + F(d, 3), moved.z});
        } else if (kind == SPECTERR_BOX) {
            const VuMtx box = Matrix(d);
            VuMtx inv;
            // The stored matrix takes object space into box space, so corners go through its
            // inverse first and then through the instance matrix.
            ZoMtxInvAffine(&inv, &box);
            const float lo[3] = {F(d, 16), F(d, 17), F(d, 18)};
            const float hi[3] = {F(d, 19), F(d, 20), F(d, 21)};
            auto world = [&](const float *c) {
                ZoVec p{c[0], c[1], c[2]}, q, w;
                ZoVecMtxTransform(&q, &p, &inv);
                ZoVecMtxTransform(&w, &q, &m);
                return w;
            };
            // Draws the three edges leaving each of two opposite corners, six of the twelve. With
            // lo (0,0,0) and hi (1,2,3), the first corner gives lines to (1,0,0), (0,2,0) and
            // (0,0,3).
            for (const float *c : {lo, hi})
                for (int a = 0; a < 3; a++) {
                    float e[3] = {c[0], c[1], c[2]};
                    e[a] = c == lo ? hi[a] : lo[a];
                    Line(world(c), world(e));
                }
        }
        v += SpecialTerrainVolumeSize(kind);
    }
}

} // namespace

void SpecialTerrainStateReset() {
    S = SpecTerrModule{nullptr, -1, 1};
}

// Sizes include the 8-byte volume header. A sphere adds four floats (24), a cylinder five (28),
// and a box a 64-byte matrix plus six limits, making 8 + 64 + 24 = 96. Other kinds count as a bare
// header. A new kind needs its size here, or every walk over volumes loses its place.
int SpecialTerrainVolumeSize(int32_t kind) {
    return kind == SPECTERR_SPHERE     ? 24
           : kind == SPECTERR_BOX      ? 96
           : kind == SPECTERR_CYLINDER ? 28
                                       : 8;
}

// Passing null turns off both collision and debug drawing.
void SpecialTerrainSetCurrent(SpecialTerrainTable *table) {
    S.current = table;
}

// The object number is its position in the block, not its instance index; a negative number
// selects all.
void SpecialTerrainSetDebug(int object, int star) {
    S.selected = object, S.star = star;
}

// Builds the table in place at *cursor, followed by one object pointer per scene instance, and
// moves the cursor past both. With 10 instances and 8-byte pointers, that is the table plus 80
// bytes. The caller must supply suitably aligned memory with enough room. Rejected arguments
// return null and leave the cursor alone.
SpecialTerrainTable *SpecialTerrainTableFromBlock(ZoGScn *scene, const int32_t *block,
                                                  uint8_t **cursor) {
    if (!scene || !scene->instances || scene->instanceCount <= 0 || !block || !cursor || !*cursor)
        return nullptr;
    auto *t = reinterpret_cast<SpecialTerrainTable *>(*cursor);
    std::memset(static_cast<void *>(t), 0, sizeof *t);
    t->block = block;
    t->scene = scene;
    t->objects = reinterpret_cast<const SpecialTerrainObject **>(*cursor + sizeof *t);
    // Instances without special terrain keep a null entry.
    std::memset(static_cast<void *>(t->objects), 0, size_t(scene->instanceCount) * sizeof(void *));
    *cursor += sizeof *t + size_t(scene->instanceCount) * sizeof(void *);
    const SpecialTerrainObject *o = First(block);
    for (int i = 0; i < block[0]; i++) {
        if (o->instance < 0 || o->instance >= scene->instanceCount) {
            ZO_ERROR("CreateSpecialTerrainInstanceArray: invalid instance ix in special terrain "
                     "object");
            // Bad data ends the build early, but the table is still returned with the entries
            // filled so far.
            return t;
        }
        // If two objects name the same instance, the later one replaces the earlier in this array.
        t->objects[o->instance] = o;
        const uint8_t *v = Bytes(o + 1);
        for (int k = 0; k < o->volumeCount; k++) {
            const int32_t kind = Word(v);
            if (!kind) {
                BadKind(kind);
                return t;
            }
            v += SpecialTerrainVolumeSize(kind);
        }
        // Here the next object is found by stepping over the volumes, while Next uses the size
        // field. The data must make both agree.
        o = reinterpret_cast<const SpecialTerrainObject *>(v);
    }
    return t;
}

SpecialTerrainTable *CreateSpecialTerrainInstanceArray(ZoGScn *scene, uint8_t **cursor) {
    if (!scene || !scene->instances)
        return nullptr;
    // A zero address gives a null block, so null is returned and the cursor does not move.
    const int32_t *block = ZoPtr<const int32_t>(uint32_t(zogame::TerrainSpecialData()));
    return block ? SpecialTerrainTableFromBlock(scene, block, cursor) : nullptr;
}

// Returns 0 for no hit, 1 for a sphere or cylinder and 2 for a box. The first overlapping volume
// in stored order wins, not the nearest. The outputs may be null and are written only on a hit.
int SpecialTerrainInstanceCollideCheck(ZoVec p, const SpecialTerrainObject *o, const VuMtx *m,
                                       ZoVec *normal, int32_t *surface, float r) {
    if (!o || !m)
        return 0;
    const ZoVec origin{m->m[3][0], m->m[3][1], m->m[3][2]};
    // Cheap rejection around the instance origin. The object's radius must enclose its volumes,
    // since anything outside it is never tested.
    const float reach = o->radius + r;
    if (ZoVecDistSq(&p, &origin, nullptr) > reach * reach)
        return 0;
    // Without the frame flag the boxes see the world point (our choice).
    ZoVec local = p, e{r, r, r};
    if (o->flags & 1u) {
        VuMtx inv;
        ZoMtxInvAffine(&inv, m);
        const ZoVec rr{r, r, r};
        ZoVecMtxTransform(&local, &p, &inv);
        ZoVecMtxRotate(&e, &rr, &inv);
        // Rotation can make components negative, and the box test needs them as half-extents.
        e = Abs(e);
    }
    const uint8_t *v = Bytes(o + 1);
    for (int k = 0; k < o->volumeCount; k++, v += SpecialTerrainVolumeSize(Word(v))) {
        const int32_t kind = Word(v);
        const int32_t value = Word(v + 4);
        const uint8_t *d = v + 8;
        ZoVec n{0, 0, 0};
        int result = 0;
        if (kind == 0) {
            BadKind(kind);
            return 0;
        } else if (kind == SPECTERR_SPHERE) {
            const ZoVec at{F(d, 0), F(d, 1), F(d, 2)};
            ZoVec c, dist;
            // Sphere centres go to world space and are compared with p itself, so the frame flag
            // has no effect on them.
            ZoVecMtxTransform(&c, &at, m);
            ZoVecSub(&dist, &p, &c);
            // Growing the sphere by r reduces the test to a point. With radius 2 and r 0.5, a
            // distance of 2.4 hits (5.76 < 6.25), while exactly 2.5 does not.
            const float rad = F(d, 3) + r;
            if (ZoVecLengthSq(&dist) < rad * rad) {
                ZoVecNormalise(&n, &dist);
                result = 1;
            }
        } else if (kind == SPECTERR_BOX) {
            const VuMtx box = Matrix(d);
            ZoVec q, f;
            ZoVecMtxTransform(&q, &local, &box);
            ZoVecMtxRotate(&f, &e, &box);
            f = Abs(f);
            const float qq[3] = {q.x, q.y, q.z}, ff[3] = {f.x, f.y, f.z};
            bool overlap = true;
            float nn[3] = {0, 0, 0};
            // Each axis tests overlap and also notes which faces the extent pokes through. With
            // limits 0 to 10, q 9.5 and f 1, the span 8.5 to 10.5 passes the upper face and gives
            // +1. Poking through both faces cancels to 0. Unlike the sphere test, exact contact
            // counts as overlap.
            for (int a = 0; a < 3; a++) {
                const float lo = F(d, 16 + a), hi = F(d, 19 + a);
                if (qq[a] + ff[a] < lo || qq[a] - ff[a] > hi)
                    overlap = false;
                if (hi < qq[a] + ff[a])
                    nn[a] += 1;
                if (qq[a] - ff[a] < lo)
                    nn[a] -= 1;
            }
            if (overlap) {
                ZoVec boxN{nn[0], nn[1], nn[2]};
                // No face stands out, as when the extent lies wholly inside, so the normal points
                // from the box centre towards the point.
                if (nn[0] == 0 && nn[1] == 0 && nn[2] == 0) {
                    const ZoVec toPoint{q.x - (F(d, 16) + F(d, 19)) * 0.5f,
                                        q.y - (F(d, 17) + F(d, 20)) * 0.5f,
                                        q.z - (F(d, 18) + F(d, 21)) * 0.5f};
                    ZoVecNormalise(&boxN, &toPoint);
                }
                ZoVec back;
                // The normal is in box space: undo the box rotation first, then apply the
                // instance's to reach world space.
                ZoVecMtxInvRotate(&back, &boxN, &box);
                ZoVecMtxRotate(&n, &back, m);
                result = 2;
            }
        } else if (kind == SPECTERR_CYLINDER) {
            const ZoVec at{F(d, 0), F(d, 1), F(d, 2)};
            ZoVec b;
            ZoVecMtxTransform(&b, &at, m);
            const float dx = p.x - b.x, dz = p.z - b.z, rad = F(d, 4) + r;
            // Height is measured upwards from the base and padded by r at both ends: base 0,
            // height 4 and r 1 accept y from -1 to 5.
            if (p.y >= b.y - r && p.y <= b.y + F(d, 3) + r && dx * dx + dz * dz < rad * rad) {
                // The normal stays horizontal, even for contact at the top or bottom.
                const ZoVec flat{dx, 0, dz};
                ZoVecNormalise(&n, &flat);
                result = 1;
            }
        }
        if (result) {
            if (normal)
                *normal = n;
            if (surface)
                *surface = value;
            return result;
        }
    }
    return 0;
}

// Tests the current table's objects in block order and stops at the first hit. Without a table it
// returns 0 and leaves the outputs untouched.
int SpecialTerrainCollide(ZoVec p, ZoVec *normal, int32_t *surface, float r) {
    const SpecialTerrainTable *t = S.current;
    if (!t || !t->block || !t->scene)
        return 0;
    const SpecialTerrainObject *o = First(t->block);
    for (int i = 0; i < t->block[0]; i++, o = Next(o)) {
        if (o->instance < 0 || o->instance >= t->scene->instanceCount)
            continue;
        const ZoGScnInstance &inst = t->scene->instances[o->instance];
        // Both bits must be set: flags of 5 or 7 pass, while 1 or 4 alone skip the object.
        if ((inst.flags & 5u) != 5u)
            continue;
        const VuMtx m = InstanceMatrix(inst);
        if (const int hit = SpecialTerrainInstanceCollideCheck(p, o, &m, normal, surface, r))
            return hit;
    }
    return 0;
}

// Instance flags are not checked here, so objects that collision skips are still drawn.
void SpecialTerrainDebugDraw() {
    const SpecialTerrainTable *t = S.current;
    if (!t || !t->block || !t->scene)
        return;
    const SpecialTerrainObject *o = First(t->block);
    for (int i = 0; i < t->block[0]; i++, o = Next(o)) {
        if ((S.selected >= 0 && i != S.selected) || o->instance < 0 ||
            o->instance >= t->scene->instanceCount)
            continue;
        DrawObject(o, InstanceMatrix(t->scene->instances[o->instance]));
    }
}
