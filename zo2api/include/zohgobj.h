#pragma once
// Hierarchical objects: a skeleton of joints with geometry hanging from it,
// read from ".ghg" images that the caller's buffer holds and fixed up in
// place. Joint matrices always come from the caller, one VuMtx per joint in
// the object's space.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoMtl;
struct ZoGobj;
struct ZoTexAnimHolder;
struct ZoDisplayScene;

constexpr int32_t ZOGHG_VERSION = 0;          // the version this reader takes
constexpr int32_t ZOHGOBJ_TYPE_BUFFER = 1;    // built in a caller's buffer
constexpr uint8_t ZOHGOBJ_NONE = 255;         // no joint / point / parent
constexpr uint8_t ZOHGOBJ_JOINT_PIVOT = 0x08; // joint flag: the pivot applies

// The file header, at the image's first byte. Offsets count from the first
// byte; 0 means none.
struct ZoGHGHeader {
    int32_t length; // the image is the first length bytes
    int32_t version;
    int32_t textureCount;
    int32_t textures; // int32 offsets of texture images
    int32_t materialCount;
    int32_t materials; // int32 offsets of 464-byte material records
    int32_t jointCount;
    int32_t joints;    // ZoHGobjJoint[jointCount]
    int32_t restLocal; // VuMtx[jointCount]: the rest local matrices
    int32_t invBind;   // VuMtx[jointCount]
    int32_t jointMapCount;
    int32_t jointMap; // bytes: a joint or 255
    int32_t aux;      // auxiliary block
    int32_t auxValue;
    int32_t pointMapCount;
    int32_t pointMap; // bytes: a point or 255
    int32_t pointCount;
    int32_t points; // ZoHGobjPoint[pointCount]
    int32_t partCount;
    int32_t parts;         // ZoHGobjPart[partCount]
    int32_t shadowCasters; // ZoHGobjShadowCaster list ended by joint 255
    float radius, height;  // bounding sphere, its centre height above the origin
    float min[3], max[3];  // bounding box
    float cylBase, cylHeight, cylRadius;
    int32_t collision; // ZoHGobjCollision
    int32_t value132;
    int32_t texAnimCount;
    int32_t texAnims;     // ZoTexAnimHolder[texAnimCount]
    int32_t displayScene; // display-scene image; 0: geometry as ZoGobj chains
};
static_assert(sizeof(ZoGHGHeader) == 148);
static_assert(offsetof(ZoGHGHeader, joints) == 28 && offsetof(ZoGHGHeader, invBind) == 36 &&
              offsetof(ZoGHGHeader, pointMap) == 60 && offsetof(ZoGHGHeader, parts) == 76 &&
              offsetof(ZoGHGHeader, radius) == 84 && offsetof(ZoGHGHeader, min) == 92 &&
              offsetof(ZoGHGHeader, cylBase) == 116 && offsetof(ZoGHGHeader, collision) == 128 &&
              offsetof(ZoGHGHeader, texAnims) == 140 && offsetof(ZoGHGHeader, displayScene) == 144);

// A joint. Our layout of the bytes the file leaves to the animation: the
// pivot follows the matrix and the flag byte follows the parent; the rest
// local matrices are the object's second per-joint array (restLocal), not
// this record's matrix, which is the joint's orientation.
struct ZoHGobjJoint {
    VuMtx matrix;      // orientation (local)
    float pivot[3];    // used when flags has ZOHGOBJ_JOINT_PIVOT
    const char *name;  // or null
    uint8_t parent;    // 255: root; a parent precedes its children
    uint8_t flags;     // ZOHGOBJ_JOINT_...
    uint8_t spare[14]; // animation's own
};
static_assert(sizeof(ZoHGobjJoint) == 96);
static_assert(offsetof(ZoHGobjJoint, pivot) == 64 && offsetof(ZoHGobjJoint, name) == 76 &&
              offsetof(ZoHGobjJoint, parent) == 80 && offsetof(ZoHGobjJoint, flags) == 81);

// An attachment point: its matrix relative to its joint (alone when 255).
struct ZoHGobjPoint {
    VuMtx matrix;
    const char *name;
    uint8_t joint;
    uint8_t spare[11];
};
static_assert(sizeof(ZoHGobjPoint) == 80);
static_assert(offsetof(ZoHGobjPoint, name) == 64 && offsetof(ZoHGobjPoint, joint) == 68);

// A part: what hangs from each joint (jointCount entries, 0 = nothing) and
// the skinned geometry. In the display-scene form every non-zero entry is a
// ZoHSpecial instead of a ZoGobj chain.
struct ZoHGobjPart {
    const char *name;
    ZoGobj **rigid;
    ZoGobj *skinned;
    ZoGobj **rigid2;
    ZoGobj *skinned2;
};
static_assert(sizeof(ZoHGobjPart) == 20);

// A shadow caster; the list ends with a record whose joint is 255.
struct ZoHGobjShadowCaster {
    void *shapesA;      // countA shapes, relocated when countA is not 0
    void *shapesB;      // countB shapes
    void **entries;     // entryCount pairs of addresses
    uint8_t countA;     //
    uint8_t countB;     //
    uint8_t entryCount; //
    uint8_t joint;      // 255 ends the list
};
static_assert(sizeof(ZoHGobjShadowCaster) == 16);

constexpr int32_t ZOHGOBJ_SHAPE_SPHERE = 1;

struct ZoHGobjSphere {
    float centre[3]; // in its joint's space
    float radius;
    uint8_t joint;
    uint8_t spare[3];
};
static_assert(sizeof(ZoHGobjSphere) == 20 && offsetof(ZoHGobjSphere, joint) == 16);

struct ZoHGobjShape {
    int32_t kind; // ZOHGOBJ_SHAPE_...
    void *shape;  // kind 1: ZoHGobjSphere
};
static_assert(sizeof(ZoHGobjShape) == 8);

struct ZoHGobjCollision {
    int32_t count;
    ZoHGobjShape *shapes;
};
static_assert(sizeof(ZoHGobjCollision) == 8);

// The object record, built behind the image (16-byte aligned in the ZoGobj
// form). Addresses point into the image.
struct ZoHGobj {
    uint16_t *textureIds; // 4 bytes of room per texture
    int32_t textureCount;
    ZoMtl **materials;
    int32_t materialCount;
    int32_t type; // ZOHGOBJ_TYPE_BUFFER, else built on the tracked heap
    ZoHGobjJoint *joints;
    VuMtx *restLocal; // one per joint
    VuMtx *invBind;   // one per joint
    uint8_t *jointMap;
    ZoHGobjPart *parts;
    ZoHGobjPoint *points;
    uint8_t *pointMap; // the POI map
    void *aux;
    int32_t auxValue;
    int32_t value132;
    ZoHGobjShadowCaster *shadowCasters; // or null
    float radius, height;
    ZoVec min, max;
    float cylBase, cylHeight, cylRadius;
    ZoHGobjCollision *collision; // or null
    int32_t texAnimCount;
    ZoTexAnimHolder *texAnims;
    uint8_t jointCount;
    uint8_t jointMapCount;
    uint8_t partCount;
    uint8_t pointCount;
    uint8_t pointMapCount;
    uint8_t noShadow; // 0 as loaded
    uint8_t spare[2];
    ZoDisplayScene *displayScene; // null in the ZoGobj form
    uint8_t *imageStart;
    uint32_t imageEnd; // the buffer cursor after loading
};
static_assert(sizeof(void *) != 4 || sizeof(ZoHGobj) == 140);
static_assert(sizeof(void *) != 4 ||
              (offsetof(ZoHGobj, type) == 16 && offsetof(ZoHGobj, joints) == 20 &&
               offsetof(ZoHGobj, aux) == 48 && offsetof(ZoHGobj, shadowCasters) == 60 &&
               offsetof(ZoHGobj, radius) == 64 && offsetof(ZoHGobj, min) == 72 &&
               offsetof(ZoHGobj, cylBase) == 96 && offsetof(ZoHGobj, collision) == 108 &&
               offsetof(ZoHGobj, jointCount) == 120 && offsetof(ZoHGobj, noShadow) == 125 &&
               offsetof(ZoHGobj, displayScene) == 128 && offsetof(ZoHGobj, imageEnd) == 136));

// Readers. The image goes at *top rounded up to 128; *top ends past the
// object's records. A file that cannot be loaded gives null; a damaged one
// (counts or offsets outside the image) is refused with a warning naming it
// and gives null; a version other than 0 is fatal.
ZoHGobj *ZoGHGRead(const char *name, uint32_t *top, uint32_t end);
ZoHGobj *ZoGHGReadEx(void *image, uint32_t *cursor, uint32_t end);
// The display-scene form: its display scene (up to the next of the object's
// records, or the image's end) is registered with the display lists as a
// scene's would be; *top follows the cursor. The version is its caller's
// to check.
ZoHGobj *ZoGHGReadDisplay(void *image, uint32_t *cursor, uint32_t end, uint32_t *top,
                          const char *name);

// A copy at *top (rounded up to 16) with its own textures, materials and
// texture animations; *top moves past it. The display-scene form is not
// copied (null, reported).
ZoHGobj *ZoHGobjRelocate(ZoHGobj *obj, uint32_t *top);
void ZoHGobjDestroy(ZoHGobj *obj); // null is ignored; the buffer is left alone
void ZoHGobjFree(ZoHGobj *obj);    // a heap-built object

// The joint's world matrix: its own matrix for a root, else its matrix
// followed by its parent's from joints.
void ZoHGobjJointMatrix(const ZoHGobj *obj, uint8_t joint, const VuMtx *joints, VuMtx *out);
// Attachment points: the point's matrix (followed by its joint's) then M.
void ZoHGobjPointMatrix(const ZoHGobj *obj, uint8_t point, const VuMtx *m, const VuMtx *joints,
                        VuMtx *out);
void ZoHGobjMappedPointMatrix(const ZoHGobj *obj, uint8_t i, const VuMtx *m, const VuMtx *joints,
                              VuMtx *out);
int ZoHGobjMappedPointMatrixChecked(const ZoHGobj *obj, uint8_t i, const VuMtx *m,
                                    const VuMtx *joints, VuMtx *out);
void ZoHGobjMappedJointMatrix(const ZoHGobj *obj, uint8_t i, const VuMtx *m, const VuMtx *joints,
                              VuMtx *out);
int ZoHGobjMappedJointMatrixChecked(const ZoHGobj *obj, uint8_t i, const VuMtx *m,
                                    const VuMtx *joints, VuMtx *out);

// Proximity tests of a probe of radius r, the object placed at M.
int ZoHGobjSphereTest(const ZoHGobj *obj, const VuMtx *m, const float p[3], float r);
int ZoHGobjBoxTest(const ZoHGobj *obj, const VuMtx *m, const float p[3], float r);
int ZoHGobjCylinderTest(const ZoHGobj *obj, const VuMtx *m, const float p[3], float r);
int ZoHGobjSegmentSphereTest(const ZoHGobj *obj, const VuMtx *m, const float p0[3],
                             const float p1[3], float r);
int ZoHGobjSegmentBoxTest(const ZoHGobj *obj, const VuMtx *m, const float p0[3], const float p1[3],
                          float r);
int ZoHGobjCollisionSphereTest(const ZoHGobj *obj, const VuMtx *m, const VuMtx *joints,
                               const float p[3], float *centre, float r);
// out gets 4 floats {x, y, z, radius} per sphere, the bounding sphere first;
// the count written, or -1 when capacity is too small.
int ZoHGobjGetCollisionSpheres(const ZoHGobj *obj, const VuMtx *m, const VuMtx *joints, float *out,
                               int32_t capacity);
