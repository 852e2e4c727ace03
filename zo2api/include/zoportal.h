#pragma once
// Portals: rooms joined by portal polygons. Each frame the walk starts in
// the camera's room and passes every visible portal, narrowing the view
// frustum; rooms reached get their objects marked. Frusta come from a pool
// that the frame start resets; each scene keeps at most 16 a frame.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoGScn;

struct ZoPortalRoom {
    const uint16_t *objects;    // object numbers
    const float *planes;        // boundary planes, normals out of the room
    const uint16_t *portalRefs; // portal numbers
    int16_t objectCount;
    uint8_t planeCount;
    uint8_t portalCount;
    int32_t flags; // bit 0 may overlap; bit 2 visible this frame
    uint8_t priority;
    uint8_t unused[3];
};
static_assert(sizeof(ZoPortalRoom) == 24 && offsetof(ZoPortalRoom, flags) == 16);

struct ZoPortal {
    float plane[4];
    const ZoVec *vertices;
    int16_t vertexCount;
    int16_t backRoom;  // on the negative side of the plane
    int16_t frontRoom; // on the positive side
    int16_t unused;
    int32_t flags; // bit 0 open
};
static_assert(sizeof(ZoPortal) == 32 && offsetof(ZoPortal, vertices) == 16);

struct ZoPortalFrustum {
    VuMtx a, b;           // planes 0-3 and 4-7 as columns; the camera plane fills the rest
    float *planes;        // plane list, inside where >= 0
    float min[3], max[3]; // screen rectangle, -1..1
    int16_t planeCount;
    int16_t room; // -2 for the root frustum
};

constexpr int ZOPORTAL_MAX_FRUSTA = 16, ZOPORTAL_MAX_DEPTH = 16;
constexpr uint32_t ZOPORTAL_POOL_BYTES = 9182;

struct ZoPortalSet {
    int32_t portalCount;
    ZoPortal *portals;
    int32_t roomCount;
    ZoPortalRoom *rooms;
    int32_t objectRefCount;
    uint16_t *objectRefs;
    int32_t planeCount;
    float *planes;
    int32_t vertexCount;
    ZoVec *vertices;
    int32_t portalRefCount;
    uint16_t *portalRefs;
    ZoPortalFrustum *frusta[ZOPORTAL_MAX_FRUSTA];
    int32_t frustumCount;
    int32_t cameraRoom; // -1: none
    int32_t depthLimit;
    int32_t version;
};

extern int &ZoPortalEnable;
extern int &ZoPortalDebugDraw;
extern const ZoVec *&ZoPortalDebugPosition; // when set, the camera room is looked up here
extern int &ZoPortalDebugSphere; // -1: none; else the bounding sphere drawn after the walk

// Gives the pool its memory (start and end); the frame reset empties it.
void ZoPortalSetFramePool(void *start, void *end);
// Empties the frame pool: its cursor returns to the first 16-byte aligned address.
void ZoPortalFrameReset();
// The pool's cursor and end (both null while no pool is given).
void *ZoPortalFrameCursor();
void *ZoPortalFrameEnd();

// Reads a "PORT" chunk image into set: checks version and counts against
// the image, turns the indices into addresses. 0 (with a warning, or the
// version's fatal error) when the image is unusable.
int ZoPortalSetFromChunk(ZoPortalSet *set, void *image, uint32_t size);

int ZoPortalVisibility(ZoGScn *scene); // 1 when a walk ran
int ZoPortalFindRoom(const ZoGScn *scene, const ZoVec *point);
int ZoPortalSphereVisible(const ZoGScn *scene, const ZoVec *centre, int room, float radius);
int ZoPortalGetRoomCount(const ZoGScn *scene);
void ZoPortalGetVisibleRooms(const ZoGScn *scene, uint8_t *out);
int ZoPortalSetEnable(int on); // returns the previous value
ZoPortalFrustum *ZoPortalFrustumAlloc(int planeCount);
ZoPortalFrustum *ZoPortalFrustumFromRect(const float *min, const float *max, int room);
ZoPortalFrustum *ZoPortalFrustumFromPortal(const ZoPortal *portal, int room);
void ZoPortalFrustumPack(ZoPortalFrustum *f);
int ZoPortalTestPortal(const ZoPortal *portal, const ZoPortalFrustum *f, const ZoGScn *scene,
                       int room, int other);
int ZoPortalClipPortal(const ZoPortal *portal, const ZoPortalRoom *otherRec, int other,
                       const ZoPortalFrustum *f, ZoPortalFrustum **out);
void ZoPortalWalk(ZoGScn *scene, const ZoPortalFrustum *f, int room, int fromRoom, int depth);
int ZoPortalSphereInFrustum(const float *sphere, const ZoPortalFrustum *f);
int ZoPortalBoxInPlanes(const ZoVec *min, const ZoVec *max, const float *planes, int count);

// Debug drawing, only while ZoPortalDebugDraw is set, seen from the live
// camera. Rectangles are screen rectangles (-1 .. 1); colours 0xAABBGGRR.
void ZoPortalDrawPortal(const ZoPortal *portal, const ZoPortalRoom *room);
void ZoPortalDrawCamera();
void ZoPortalDrawRect(const float *min, const float *max, uint32_t colour);
void ZoPortalDrawClip(const float *plane, const ZoPortalRoom *room, const float *min,
                      const float *max);

// The renderer's side: the shared bit array and the marking of a room's objects.
constexpr int ZOPORTAL_MAX_INSTANCES = 5000;
extern uint8_t (&ZoPortalVisBits)[ZOPORTAL_MAX_INSTANCES / 8];
void ZoPortalSetVisBits(ZoGScn *scene);
void ZoPortalAllVisible(ZoGScn *scene);
void ZoPortalNoneVisible(ZoGScn *scene);
void ZoPortalMarkRoom(const ZoPortalRoom *room, ZoGScn *scene);
void ZoPortalTestRoom(ZoGScn *scene, const ZoPortalRoom *room, const ZoPortalFrustum *f);
void ZoPortalTestRoomFlags(ZoGScn *scene, const ZoPortalRoom *room, const ZoPortalFrustum *f);
// Frees what ZoPortalSetFromChunk allocated; the set is emptied.
void ZoPortalSetRelease(ZoPortalSet *set);
