// Level set-up: the world's terrain from the scene's terrain block, mesh
// links, bodies and joints from its physics block, and bodies made from the
// specials named "Kovo_...". Both blocks are checked before anything is
// built from them, so a bad block is refused with a message and the level
// runs without what it held.
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"

#include <cmath>
#include <cstring>

#include "gameapi/KovoSDK/Engine/BallJoint.h"
#include "gameapi/KovoSDK/Engine/BroadPhase.h"
#include "gameapi/KovoSDK/Engine/HingeJoint.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/MeshBodyLink.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Engine/TerrainHook.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/CapsuleGeom.h"
#include "gameapi/KovoSDK/Geoms/CompoundGeom.h"
#include "gameapi/KovoSDK/Geoms/ConvexMesh.h"
#include "gameapi/KovoSDK/Geoms/EllipseGeom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/KovoSDK/Toolkit/KovoList.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zostring.h"

namespace {

// Returning 0 lets a check log its reason and fail in a single return statement.
int Refuse(const char *why) {
    ZO_WARNING("Physics block refused: %s", why);
    return 0;
}

// An array of count records of size bytes at p, inside [begin, end) and aligned.
bool Holds(const void *p, int64_t count, size_t size, size_t align, uintptr_t begin,
           uintptr_t end) {
    // A negative count is refused here, before the cast to uint64_t further down could turn it
    // into a huge positive one.
    if (count < 0)
        return false;
    // An empty array passes whatever its pointer holds, null included, because no record of it
    // will be read.
    if (count == 0)
        return true;
    const uintptr_t at = uintptr_t(p);
    // The test at <= end comes before end - at, which is unsigned and would wrap otherwise. The
    // mask needs align to be a power of two, and the product is taken in 64 bits so that a large
    // count cannot wrap. With 40 bytes left before end, two 16-byte records fit (32) and three do
    // not (48).
    return at >= begin && at <= end && (at & (align - 1)) == 0 &&
           uint64_t(count) * size <= uint64_t(end - at);
}

// The block stores no count of its transforms, so each index is tested by asking whether the array
// could reach that far: index 2 needs three matrices between b->transforms and the end. -1 means
// no transform and passes.
bool TransformIndex(const KovoPhysicsBlock *b, int16_t t, uintptr_t begin, uintptr_t end) {
    return t == -1 ||
           (t >= 0 && Holds(b->transforms, int64_t(t) + 1, sizeof(VuMtx), 16, begin, end));
}

// A polygon's corners must fit a support feature.
bool ConvexArrays(const ConvexMeshRecord &c, uintptr_t begin, uintptr_t end) {
    // The three arrays are proved to lie in the image first, since the loops below read polygons
    // and indices through these same pointers.
    if (!Holds(c.vertices, c.vertexCount, sizeof(VuVec), 16, begin, end) ||
        !Holds(c.polygons, c.polygonCount, sizeof(ConvexPolygon), 2, begin, end) ||
        !Holds(c.indices, c.indexCount, 2, 2, begin, end))
        return false;
    // A polygon is a run of count entries in indices starting at first. With indexCount 13, a
    // polygon with first 10 and count 4 ends at 14 and is refused.
    for (int p = 0; p < c.polygonCount; ++p) {
        const ConvexPolygon &q = c.polygons[p];
        if (q.count < 3 || q.count > CONVEXMESH_MAX_CORNERS ||
            int(q.first) + q.count > c.indexCount)
            return false;
    }
    // The indices are vertex numbers, so the largest good one is vertexCount - 1.
    for (int k = 0; k < c.indexCount; ++k)
        if (c.indices[k] >= c.vertexCount)
            return false;
    return true;
}

// These are the kinds that BuildBodyGeom has a branch for. A record of another kind builds nothing
// and must not be counted, so a new kind has to be added in both places.
bool IsPrimitive(int8_t kind) {
    return kind == KOVOPRIM_SPHERE || kind == KOVOPRIM_CAPSULE || kind == KOVOPRIM_BOX;
}

// The shapes BuildBodyGeom makes for a body of that key.
int ShapeCount(const KovoPhysicsBlock *b, int16_t key) {
    // Shapes are tied to a body by its specialIndex, not by its place in the array. Two bodies
    // with the same key therefore each get a full set, and each set is counted.
    int n = 0;
    for (int p = 0; p < b->primitiveCount; ++p)
        n += b->primitives[p].owner == key && IsPrimitive(b->primitives[p].kind);
    for (int c = 0; c < b->convexCount; ++c)
        n += b->convexes[c].body == key;
    return n;
}

// Record arrays are checked before the loops that read them, and the counts before anything sized
// by them: CreateBodiesFromBlock keeps its bodies in an array of KOVOPHYSICS_MAX_BODIES. room is
// what CheckMeshLinks has left over and is lowered further here.
int CheckBodies(const KovoPhysicsBlock *b, uintptr_t begin, uintptr_t end, int32_t *room) {
    if (b->bodyCount > KOVOPHYSICS_MAX_BODIES)
        return Refuse("more than 1000 bodies");
    if (!Holds(b->bodies, b->bodyCount, sizeof(KovoBodyRecord), 4, begin, end))
        return Refuse("body records outside the block");
    if (!Holds(b->joints, b->jointCount, sizeof(KovoJointRecord), 4, begin, end))
        return Refuse("joint records outside the block");
    if (!Holds(b->primitives, b->primitiveCount, sizeof(KovoPrimitiveRecord), 4, begin, end))
        return Refuse("primitive records outside the block");
    if (!Holds(b->convexes, b->convexCount, sizeof(ConvexMeshRecord), 4, begin, end))
        return Refuse("convex-mesh records outside the block");
    // Only the upper bound is tested, because a negative index is legal and means that there is no
    // body on that side.
    for (int j = 0; j < b->jointCount; ++j)
        if (b->joints[j].bodyA >= b->bodyCount || b->joints[j].bodyB >= b->bodyCount)
            return Refuse("joint body index past the bodies");
    for (int p = 0; p < b->primitiveCount; ++p)
        if (!TransformIndex(b, b->primitives[p].transform, begin, end))
            return Refuse("primitive transform index outside the block");
    for (int c = 0; c < b->convexCount; ++c) {
        if (!TransformIndex(b, b->convexes[c].transform, begin, end))
            return Refuse("convex-mesh transform index outside the block");
        if (!ConvexArrays(b->convexes[c], begin, end))
            return Refuse("convex-mesh arrays, polygons or indices outside the block");
    }
    // Each shape is charged as one collider place. With room for 10, two bodies of 6 shapes leave
    // 4 and then -2, so the second body gets the whole block refused. The limit per body matches
    // the fixed arrays in BuildBodyGeom.
    for (int i = 0; i < b->bodyCount; ++i) {
        const int n = ShapeCount(b, b->bodies[i].specialIndex);
        if (n > KOVOPHYSICS_MAX_SHAPES)
            return Refuse("more than 20 shapes on one body");
        *room -= n;
        if (*room < 0)
            return Refuse("more shapes than the world has room for");
    }
    return 1;
}

// This charges one collider place per link that will be built and leaves the rest in room for the
// bodies, so links and bodies together must fit the world.
int CheckMeshLinks(const KovoPhysicsBlock *b, uintptr_t begin, uintptr_t end, int32_t *room) {
    if (!Holds(b->meshLinks, b->meshLinkCount, sizeof(MeshLinkRecord), 4, begin, end))
        return Refuse("mesh-link records outside the block");
    for (int i = 0; i < b->meshLinkCount; ++i) {
        const MeshLinkRecord &r = b->meshLinks[i];
        if (r.specialIndex < 0)
            continue; // skipped by the loader
        // A triangle takes three 16-bit indices. The count is widened before the multiplication,
        // so that it cannot overflow 32 bits.
        if (!Holds(r.vertices, r.vertexCount, sizeof(VuVec), 16, begin, end) ||
            !Holds(r.indices, int64_t(r.triangleCount) * 3, 2, 2, begin, end))
            return Refuse("mesh-link arrays outside the block");
        if (--*room < 0)
            return Refuse("more shapes than the world has room for");
    }
    return 1;
}

// The scene's physics block when it passes the check for this world; null
// without a block or after the refusal's message.
const KovoPhysicsBlock *UsableBlock(const KovoScene *world, ZoGScn *scene) {
    // KovoImageEnd reads the word in front of the block, so a null block has to be turned away
    // before the check is called.
    if (!scene || !scene->physics)
        return nullptr;
    const auto *b = static_cast<const KovoPhysicsBlock *>(scene->physics);
    // The free places are counted at the time of the call, so colliders that are already in the
    // broad phase reduce what the block may bring.
    const int32_t room = world->broadPhase->maxColliders - world->broadPhase->colliderCount;
    return KovoPhysicsCheck(b, KovoImageEnd(b), room) ? b : nullptr;
}

// A point or direction of the block in the world's axes.
VuVec Flipped(const float v[3], float w = 1) {
    // The block's z axis points the other way from the world's: (1, 2, 3) becomes (1, 2, -3). A
    // direction is passed with w = 0, a point keeps the default of 1.
    return KovoVec(v[0], v[1], -v[2], w);
}

// Each axis row's length.
float RowLength(const VuMtx &m, int r) {
    return std::sqrt(m.m[r][0] * m.m[r][0] + m.m[r][1] * m.m[r][1] + m.m[r][2] * m.m[r][2]);
}

} // namespace

// The data begins one 4-byte word into the image, and that word counts from the start of the
// image, not of the data. A word of 256 puts the end 252 bytes past data. memcpy reads it without
// asking for alignment.
const void *KovoImageEnd(const void *data) {
    const uint8_t *image = static_cast<const uint8_t *>(data) - 4;
    uint32_t table;
    std::memcpy(&table, image, 4);
    return image + table;
}

// The result covers only the parts that the block's version has. The header must fit before
// version is read, and end < begin is tested ahead of the unsigned subtraction.
int KovoPhysicsCheck(const KovoPhysicsBlock *b, const void *endPtr, int32_t colliderRoom) {
    const uintptr_t begin = uintptr_t(b), end = uintptr_t(endPtr);
    if (!b || end < begin || end - begin < sizeof(KovoPhysicsBlock) || (begin & 3))
        return Refuse("shorter than its header");
    // An older block is accepted but left unchecked, so callers must compare the version
    // themselves before they touch a count or a pointer.
    if (b->version < KOVOPHYSICS_MESH_VERSION)
        return 1; // nothing of it is read
    // The caller's figure is copied because both checks count it down, mesh links first.
    int32_t room = colliderRoom;
    if (!CheckMeshLinks(b, begin, end, &room))
        return 0;
    return b->version < KOVOPHYSICS_BODY_VERSION || CheckBodies(b, begin, end, &room);
}

// The two block stages each run the whole check again with the free places of that moment, so
// colliders added by an earlier stage count against a later one.
void KovoScene::LoadLevelPhysics(KovoScene *world, ZoGScn *scene) {
    CreateTerrain(world, scene);
    CreateMeshLinks(world, scene);
    CreateBodiesFromBlock(world, scene);
    CreateBodiesFromSpecials(world, scene);
}

// A block of the wrong version ends the function at once. In the other cases, including a scene
// without a terrain block or one that KdTerrainCheck refuses, KovoTerrainBuilt is still called
// with whatever world->terrain holds.
void KovoScene::CreateTerrain(KovoScene *world, ZoGScn *scene) {
    if (!scene)
        return;
    if (void *image = scene->terrain) {
        auto *data = static_cast<KdTerrainData *>(image);
        const void *end = KovoImageEnd(data);
        // The version is read only once the data is known to be long enough to contain it.
        if (uintptr_t(end) - uintptr_t(data) < sizeof(data->version)) {
            ZO_WARNING("Terrain block refused: shorter than its version");
        } else if (data->version < KDTERRAIN_VERSION) {
            ZO_ERROR("Terrain Version %i - Code Version %i : Re-Convert", int(data->version),
                     int(KDTERRAIN_VERSION));
            return;
        } else if (data->version > KDTERRAIN_VERSION) {
            ZO_ERROR("Terrain Version %i - Code Version %i : Update Code", int(data->version),
                     int(KDTERRAIN_VERSION));
            return;
        } else if (KdTerrainCheck(data, end)) {
            world->terrain = new KdTerrain(data);
        }
    }
    // The static cast is valid only while world->terrain is null or a KdTerrain. A terrain of
    // another Geom type would need this line changed.
    KovoTerrainBuilt(static_cast<KdTerrain *>(world->terrain));
}

void KovoScene::CreateMeshLinks(KovoScene *world, ZoGScn *scene) {
    const KovoPhysicsBlock *b = UsableBlock(world, scene);
    // The version is tested before meshLinkCount because UsableBlock also passes blocks too old
    // for their mesh links to have been checked.
    if (!b || b->version < KOVOPHYSICS_MESH_VERSION || b->meshLinkCount <= 0)
        return;
    for (int i = 0; i < b->meshLinkCount; ++i) {
        // CheckMeshLinks skips the same records, so their arrays have not been verified and must
        // not be followed.
        if (b->meshLinks[i].specialIndex < 0)
            continue;
        MeshBodyLink *link = KovoNew<MeshBodyLink>(b->meshLinks[i], scene, false);
        // Only a link that got its body joins the world's list.
        if (link && link->body)
            KovoListPush(&world->meshLinks, link);
    }
}

Geom *KovoScene::BuildBodyGeom(int i, const KovoPhysicsBlock *b) {
    const int16_t key = b->bodies[i].specialIndex;
    Geom *shapes[KOVOPHYSICS_MAX_SHAPES];
    int16_t placements[KOVOPHYSICS_MAX_SHAPES];
    int n = 0;
    // shapes and placements are filled together, so entry k of one belongs to entry k of the
    // other. A shape whose allocation gave null is dropped without leaving a gap.
    auto keep = [&](Geom *g, int16_t transform) {
        if (g && n < KOVOPHYSICS_MAX_SHAPES) {
            placements[n] = transform;
            shapes[n++] = g;
        }
    };
    for (int p = 0; p < b->primitiveCount; ++p) {
        const KovoPrimitiveRecord &r = b->primitives[p];
        if (r.owner != key)
            continue;
        if (r.kind == KOVOPRIM_SPHERE) {
            keep(new SphereGeom(r.size[0]), r.transform);
        } else if (r.kind == KOVOPRIM_CAPSULE) {
            // The larger of the x and z sizes becomes the radius. size[1] is the half height with
            // caps, while CapsuleGeom wants the length of the core: sizes (0.5, 1.5, 0.4) give
            // radius 0.5 and core 2 * (1.5 - 0.5) = 2.
            const float radius = r.size[0] > r.size[2] ? r.size[0] : r.size[2];
            keep(new CapsuleGeom(radius, 2 * (r.size[1] - radius)), r.transform);
        } else if (r.kind == KOVOPRIM_BOX) {
            keep(new BoxGeom(r.size[0], r.size[1], r.size[2]), r.transform);
        }
    }
    for (int c = 0; c < b->convexCount; ++c)
        if (b->convexes[c].body == key)
            keep(new ConvexMesh(b->convexes[c]), b->convexes[c].transform);
    if (n == 1)
        return shapes[0]; // its placement is not applied
    CompoundGeom *compound = new CompoundGeom(n);
    if (!compound)
        return nullptr;
    for (int k = 0; k < n; ++k) {
        // Indices other than -1 were held against the image by KovoPhysicsCheck, so this needs a
        // block that has passed it.
        if (placements[k] == -1)
            compound->AddChild(shapes[k]);
        else
            compound->AddChild(shapes[k], b->transforms[placements[k]]);
    }
    return compound;
}

// Bodies are made in a first pass and joints in a second, because a joint may name any two records
// of the block.
void KovoScene::CreateBodiesFromBlock(KovoScene *world, ZoGScn *scene) {
    const KovoPhysicsBlock *b = UsableBlock(world, scene);
    if (!b || b->version < KOVOPHYSICS_BODY_VERSION)
        return;
    RigidBody *made[KOVOPHYSICS_MAX_BODIES];
    for (int i = 0; i < b->bodyCount; ++i) {
        RigidBody *body = new RigidBody();
        // The entry is written even when it is null, so that made[i] stays in step with record i.
        // The joints look their bodies up by that number.
        made[i] = body;
        if (!body)
            continue;
        Geom *geom = BuildBodyGeom(i, b);
        if (geom) {
            body->SetGeom(geom);
            const float m = b->bodies[i].mass;
            VuMtx t;
            VuVec c;
            // The tensor is completed, including the term for a point mass m at -c, before
            // RigidMass is built from it. The centre offset is set before the body receives the
            // mass.
            geom->GetInertia(m, &t);
            geom->GetCentreOfMass(&c);
            CompoundGeom::AddPointMassInertia(&t, KovoVec(-c.x, -c.y, -c.z, 0), m);
            if (RigidMass *mass = new RigidMass(t, m)) {
                mass->SetCentreOffset(c);
                body->SetMass(mass);
            }
        }
        const int16_t special = b->bodies[i].specialIndex;
        // The special is attached before the body enters the world. A body with -1 is added
        // without one.
        if (special != -1) {
            ZoHSpecial h;
            ZoSpecialGetByIndex(&h, scene, special);
            body->AttachSpecial(h, 0);
            const char *name = ZoSpecialGetName(&h);
            ZO_WARNING("Loaded Rigid Body (%s)", name ? name : "");
        }
        world->AddBody(body);
    }
    for (int j = 0; j < b->jointCount; ++j) {
        const KovoJointRecord &r = b->joints[j];
        RigidBody *A = r.bodyA >= 0 ? made[r.bodyA] : nullptr;
        RigidBody *B = r.bodyB >= 0 ? made[r.bodyB] : nullptr;
        // The joint stays null for an unknown kind, or when a body it needs is absent or could not
        // be made. AddJointToIsland ignores null.
        Joint *joint = nullptr;
        if (r.kind == KOVOJOINT_BALL_WORLD && A)
            joint = new BallJoint(A, nullptr, Flipped(r.anchor));
        else if (r.kind == KOVOJOINT_BALL && A && B)
            joint = new BallJoint(A, B, Flipped(r.anchor));
        else if (r.kind == KOVOJOINT_HINGE && A && B)
            joint = new HingeJoint(A, B, Flipped(r.anchor), Flipped(r.axis, 0));
        world->AddJointToIsland(joint);
    }
}

// The part of the name after the prefix selects the shape. Hidden specials are skipped, and names
// that match no branch get no body.
void KovoScene::CreateBodiesFromSpecials(KovoScene *world, ZoGScn *scene) {
    ZoHSpecial found[KOVOPHYSICS_MAX_SPECIALS];
    const int n = ZoSpecialFindMulti(scene, found, "Kovo_", KOVOPHYSICS_MAX_SPECIALS, 0);
    for (int k = 0; k < n; ++k) {
        const ZoHSpecial &h = found[k];
        if (!ZoSpecialGetVisible(&h))
            continue;
        const char *name = ZoSpecialGetName(&h);
        const VuMtx *m = ZoSpecialGetMatrix(&h);
        if (!name)
            continue;
        float lo[3], hi[3];
        ZoSpecialGetBoundingBox(&h, lo, hi);
        float half[3];
        // The box is scaled by the length of each matrix row. A box from -1 to 3 on an axis whose
        // row has length 2 gives a half size of 4 * 0.5 * 2 = 4. Without a matrix the scale is 1.
        for (int a = 0; a < 3; ++a)
            half[a] = (hi[a] - lo[a]) * 0.5f * (m ? RowLength(*m, a) : 1.0f);
        RigidBody *body = nullptr;
        bool round = false;
        // These specials get no body. They are hidden, except for those matching the longer name.
        if (ZoStrIStr(name, "KOVO_SphereMesh_")) {
            if (!ZoStrIStr(name, "KOVO_SphereMesh_2"))
                ZoSpecialSetVisible(&h, 0);
        } else if (ZoStrIStr(name, "KOVO_Box_") || ZoStrIStr(name, "KOVO_Hinge_") ||
                   ZoStrIStr(name, "KOVO_seesaw_1")) {
            body = KovoCreateBoxBody(half[0], half[1], half[2], 5.0f);
        } else if (ZoStrIStr(name, "KOVO_Sphere_51")) {
            ZoSpecialSetVisible(&h, 0);
            body = KovoCreateEllipseBody(5.0f, 1.0f, 1.5f);
            round = true;
        } else if (ZoStrIStr(name, "KOVO_Sphere_")) {
            body = KovoCreateSphereBody(5.0f, half[0]);
            round = true;
        }
        if (!body)
            continue;
        // Round bodies start from the matrix at the head of the special's record instead of the
        // current one. half was taken from the current matrix above, so this must stay after the
        // measuring.
        if (round)
            ZoSpecialSetMatrix(&h, static_cast<const VuMtx *>(ZoSpecialGetRecord(&h)));
        body->AttachSpecial(h, 0);
        world->AddBody(body);
    }
}

// Both the geom and the mass take half sizes. The mass is the last argument here but the first in
// the three functions below.
RigidBody *KovoCreateBoxBody(float hx, float hy, float hz, float mass) {
    BoxGeom *g = new BoxGeom(hx, hy, hz);
    RigidMass *m = g ? new RigidMass(KovoVec(hx, hy, hz), mass) : nullptr;
    return m ? new RigidBody(m, g) : nullptr;
}

RigidBody *KovoCreateSphereBody(float mass, float radius) {
    SphereGeom *g = new SphereGeom(radius);
    RigidMass *m = g ? new RigidMass(mass, radius) : nullptr;
    return m ? new RigidBody(m, g) : nullptr;
}

RigidBody *KovoCreateCapsuleBody(float mass, float radius, float length) {
    CapsuleGeom *g = new CapsuleGeom(radius, length);
    if (!g)
        return nullptr;
    // The capsule's tensor comes from its geom, so the geom must exist before the mass can be
    // made.
    VuMtx t;
    g->GetInertia(mass, &t);
    RigidMass *m = new RigidMass(t, mass);
    return m ? new RigidBody(m, g) : nullptr;
}

RigidBody *KovoCreateEllipseBody(float mass, float radius, float verticalScale) {
    EllipseGeom *g = new EllipseGeom(radius, verticalScale);
    // The mass is built from the radius alone, as for a sphere; verticalScale goes only to the
    // geom.
    RigidMass *m = g ? new RigidMass(mass, radius) : nullptr;
    return m ? new RigidBody(m, g) : nullptr;
}
