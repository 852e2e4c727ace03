#pragma once
// The level's static ground: a kd-tree over the terrain faces, built offline
// and read in place from the scene's terrain block ("NKDT" image, version 3).
// The shape keeps pointers into the block and walks the tree with a fixed
// stack; it copies and rebuilds nothing. The walkers trust the block: a block
// from a file goes through KdTerrainRelocate first, which refuses one whose
// arrays, indices or tree would take a walk outside it.
#include <cstddef>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Geoms/TerrainTriangle.h"

constexpr int32_t KDTERRAIN_VERSION = 3;
constexpr int KDTERRAIN_STACK = 255;           // node indices a walk may hold
constexpr int KDTERRAIN_CLOSEST_FACES = 500;   // faces the nearest-point query keeps
constexpr uint8_t KDTERRAIN_LEAF_AXIS = 3;     // a node's axis value marking a leaf
constexpr int KDTERRAIN_SWEEP_TRIANGLES = 500; // triangles a swept cast takes from its box

struct KdTerrainVertex {
    float x, y, z;
    uint32_t word; // copied into triangle records, not interpreted
};
static_assert(sizeof(KdTerrainVertex) == 16);

struct KdTerrainNode {
    float lowBound;  // greatest coordinate on the axis that the low child covers
    float highBound; // smallest coordinate on the axis that the high child covers
    int16_t child; // inner: low child (the high child is the next node); leaf: leaf index, unsigned
    uint8_t axis;  // 0 x, 1 y, 2 z, KDTERRAIN_LEAF_AXIS
    uint8_t unused;
};
static_assert(sizeof(KdTerrainNode) == 12 && offsetof(KdTerrainNode, child) == 8 &&
              offsetof(KdTerrainNode, axis) == 10);

struct KdTerrainLeaf {
    float min[3];
    uint32_t faceCount;
    float max[3];
    uint32_t firstFace; // the leaf's faces are consecutive
};
static_assert(sizeof(KdTerrainLeaf) == 32 && offsetof(KdTerrainLeaf, faceCount) == 12 &&
              offsetof(KdTerrainLeaf, firstFace) == 28);

struct KdTerrainFace {
    uint8_t unused;
    uint8_t surface;    // reported with every hit on the face
    uint16_t flags;     // tested against the skip mask
    uint16_t corner[4]; // a, b, c, d; d == c: a triangle
    uint16_t selectors; // 2 bits per box side naming a corner: min x, y, z, max x, y, z

    bool IsQuad() const { return corner[3] != corner[2]; }
    int Corner(int side) const { return corner[(selectors >> (2 * side)) & 3]; } // side 0..5
};
static_assert(sizeof(KdTerrainFace) == 14 && alignof(KdTerrainFace) == 2 &&
              offsetof(KdTerrainFace, flags) == 2 && offsetof(KdTerrainFace, corner) == 4 &&
              offsetof(KdTerrainFace, selectors) == 12);

// The terrain block's header, array pointers resolved.
struct KdTerrainData {
    int32_t version;
    uint32_t words[3]; // not read by the shape
    int32_t leafCount;
    KdTerrainVertex *vertices;
    KdTerrainFace *faces;
    KdTerrainNode *nodes;
    KdTerrainLeaf *leaves;
};
static_assert(sizeof(KdTerrainData) == 36 && offsetof(KdTerrainData, leafCount) == 16 &&
              offsetof(KdTerrainData, vertices) == 20 && offsetof(KdTerrainData, leaves) == 32);

// Relocates the terrain image of size bytes in place and checks it; the
// block, or null after a warning naming what is wrong.
KdTerrainData *KdTerrainRelocate(void *image, int size);
// Checks a relocated block whose data ends at end: version, arrays inside
// the data, every reachable node, leaf, face and corner index, and a tree
// that every walk leaves within its stack. 1 when good, else 0 after a warning.
int KdTerrainCheck(const KdTerrainData *data, const void *end);
void KdTerrainSweepReset(); // the swept casts' triangles back to their start

class KdTerrain : public KovoMem<KdTerrain>, public Geom {
  public:
    KdTerrain();
    explicit KdTerrain(KdTerrainData *data); // may be null: no data, not to be queried
    ~KdTerrain() override;

    void SetSkipMask(uint16_t mask) { skipMask = mask; }
    uint16_t GetSkipMask() const { return skipMask; }

    void UpdateBounds() override;
    void GetAABB(VuVec *min, VuVec *max) override;
    void DebugDraw() override;

    // Nearest front-facing triangle along the ray: distance, point, the
    // unnormalised normal, face, surface and flags. 1 on a hit, else 0
    // with the distance at the ray's maxDistance.
    int RayCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    // First contact of the swept sphere with the triangles in its swept box.
    int SphereCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    // The same for the upright ellipsoid (heightScale above 0). Not
    // reentrant: each keeps its triangles in a static array.
    int EllipseCast(const KovoRay &ray, KovoHit &hit, uint32_t options) override;
    int EllipseCastEx(const KovoRay &ray, KovoHit &hit, uint32_t options) override;

    // Sweeps against a gathered list; 1 on a hit, else 0. A sphere starting
    // within its radius of a triangle answers inside with the distance
    // minus the squared distance to the nearest point.
    static int SweepSphereTriangles(const KovoRay &ray, KovoHit &hit, int count,
                                    const TerrainTriangle *tris, uint32_t options);
    static int SweepEllipseTriangles(const KovoRay &ray, KovoHit &hit, int count,
                                     const TerrainTriangle *tris, uint32_t options);
    // Also tracks the nearest point (KOVORAY_TRACK_NEAREST) in the space
    // whose y is divided by heightScale, against the caller's closestDistSq.
    static int SweepEllipseTrianglesEx(const KovoRay &ray, KovoHit &hit, int count,
                                       const TerrainTriangle *tris, uint32_t options);
    // The ray against the listed faces' triangles; distance, point and
    // normal of the nearest. 1 when it lies below the ray's maxDistance.
    int RayCastFaces(const KovoRay &ray, KovoHit &hit, int count, const int32_t *list,
                     uint32_t options) const;

    // Indices of the visible faces whose box meets the box, at most max; the count.
    int CollectFaces(const VuVec &min, const VuVec &max, int maxCount, int32_t *out) const;
    // Triangles of those faces, at most max records; the count.
    int CollectTriangles(const VuVec &min, const VuVec &max, int maxCount,
                         TerrainTriangle *out) const;
    // Triangles of the visible faces whose x-z extent holds the point; the count.
    int CollectColumnTriangles(const VuVec &point, TerrainTriangle *out, int maxCount) const;
    // Smallest squared distance to the triangles of the faces in the box of
    // half-size radius; the nearest point into closest (untouched when none).
    float FindClosestPoint(const VuVec &point, VuVec *closest, float radius) const;

    // Pointers to the leaves overlapping the box strictly, at *cursor onwards.
    void CollectLeaves(const VuVec &min, const VuVec &max, const KdTerrainLeaf ***cursor,
                       int node) const;
    void GetFaceNormal(int face, int second, VuVec *out) const; // unnormalised
    void GetFaceCentre(int face, int second, VuVec *out) const;
    void DebugDrawFace(int face, int second) const;

    void ComputeBounds();
    // The triangles of the ellipsoid's swept box, at most KDTERRAIN_SWEEP_TRIANGLES.
    int CollectEllipseTriangles(const KovoRay &ray, TerrainTriangle *out) const;
    // The face's first (c, b, a) or second (a, d, c) triangle as a record.
    void FillTriangle(const KdTerrainFace &face, int second, TerrainTriangle *out) const;

    uint32_t header[4]; // the block's version and further words, not read here
    int32_t leafCount;
    KdTerrainFace *faces;
    KdTerrainNode *nodes;
    KdTerrainLeaf *leaves;
    KdTerrainVertex *vertices;
    uint32_t reserved; // 0
    VuVec boundsMin;   // from the leaf boxes, w 1
    VuVec boundsMax;
    uint16_t skipMask; // faces sharing a bit with it are invisible to every query
};
static_assert(sizeof(KdTerrain) == 128);
