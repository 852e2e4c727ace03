#pragma once
// The physics block of a level scene ("KOVO" image), read in place: rigid
// bodies with their primitive and convex-mesh shapes, joints between them,
// local transforms and the mesh links of static mesh bodies. The scene
// reader has turned its offsets into pointers; KovoPhysicsCheck makes sure
// that every array and index the loader follows stays inside the image.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

class RigidBody;
class KovoScene;
struct MeshLinkRecord;
struct ConvexMeshRecord;

constexpr int32_t KOVOPHYSICS_MESH_VERSION = 6; // mesh links from this version
constexpr int32_t KOVOPHYSICS_BODY_VERSION = 9; // bodies and joints from this version
constexpr int32_t KOVOPHYSICS_MAX_BODIES = 1000;
constexpr int32_t KOVOPHYSICS_MAX_SHAPES = 20; // per body
constexpr int32_t KOVOPHYSICS_MAX_SPECIALS = 1000;

struct KovoBodyRecord {
    float mass;
    uint8_t unread[10];
    int16_t specialIndex; // -1: none; also the key naming the body's shapes
    uint8_t rest[12];
};
static_assert(sizeof(KovoBodyRecord) == 28 && offsetof(KovoBodyRecord, specialIndex) == 14);

constexpr int32_t KOVOJOINT_BALL = 1;       // between two bodies
constexpr int32_t KOVOJOINT_BALL_WORLD = 2; // between body A and the world
constexpr int32_t KOVOJOINT_HINGE = 3;      // between two bodies

struct KovoJointRecord {
    int32_t kind;
    float anchor[3]; // used as (x, y, -z), as the axis
    float axis[3];
    int32_t bodyA; // record index; negative: none
    int32_t bodyB;
};
static_assert(sizeof(KovoJointRecord) == 36 && offsetof(KovoJointRecord, bodyA) == 28);

constexpr int8_t KOVOPRIM_SPHERE = 1;
constexpr int8_t KOVOPRIM_CAPSULE = 2;
constexpr int8_t KOVOPRIM_BOX = 3;

struct KovoPrimitiveRecord {
    int8_t kind;
    uint8_t unused;
    int16_t owner;     // the owning body's specialIndex
    int16_t transform; // -1: none
    uint16_t spare;
    float size[3];
};
static_assert(sizeof(KovoPrimitiveRecord) == 20 && offsetof(KovoPrimitiveRecord, size) == 8);

struct KovoPhysicsBlock {
    int32_t version;
    int32_t bodyCount;
    KovoBodyRecord *bodies;
    int32_t jointCount;
    KovoJointRecord *joints;
    int32_t primitiveCount;
    KovoPrimitiveRecord *primitives;
    int32_t meshLinkCount;
    MeshLinkRecord *meshLinks;
    int32_t convexCount;
    ConvexMeshRecord *convexes;
    uint32_t unread;
    VuMtx *transforms;
};
static_assert(sizeof(KovoPhysicsBlock) == 52 && offsetof(KovoPhysicsBlock, convexes) == 40 &&
              offsetof(KovoPhysicsBlock, transforms) == 48);

// The end of the data of a relocated image whose data begins at data (the
// image's first word is the offset of its relocation table).
const void *KovoImageEnd(const void *data);
// Checks a relocated block whose data ends at end for a world whose broad
// phase has colliderRoom free places: every count against the image and the
// world, every array inside the image and aligned, every index the loader
// follows in range. 1 when good, else 0 after a warning naming the fault.
int KovoPhysicsCheck(const KovoPhysicsBlock *block, const void *end, int32_t colliderRoom);

// Single bodies not yet in any world; null as soon as a piece is refused.
RigidBody *KovoCreateBoxBody(float hx, float hy, float hz, float mass);
RigidBody *KovoCreateSphereBody(float mass, float radius);
RigidBody *KovoCreateCapsuleBody(float mass, float radius, float length); // length of the core
RigidBody *KovoCreateEllipseBody(float mass, float radius, float verticalScale);
