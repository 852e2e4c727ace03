#pragma once
// The version-2 terrain tree: a loose kd-tree whose leaves hold quads and
// triangles, answering box queries through a 250-entry cache of prepared
// quads, and drop, segment, ray and sphere casts. The caller owns the arrays
// and stores their sizes in the tree; every index read from them is checked
// against those sizes before it is followed. One caller at a time.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

constexpr int KD_CACHE_SIZE = 250;
constexpr uint8_t KD_NOT_CACHED = 255;
constexpr uint8_t KD_LEAF_AXIS = 3;
constexpr int32_t KD_VERSION = 2;
constexpr float KD_NO_SECOND_TRIANGLE = 65536.0f; // middle of a triangle face's second normal

struct KdNode {
    float lowMax;   // largest coordinate under the low child, on the split axis
    float highMin;  // smallest coordinate under the high child
    uint16_t child; // inner: low child (high child is this node + 1); leaf: its KdLeaf
    uint8_t axis;   // 0 x, 1 y, 2 z, KD_LEAF_AXIS
    uint8_t unused;
};
static_assert(sizeof(KdNode) == 12);

struct KdLeaf {
    ZoVec min, max;
    uint16_t faceCount;
    uint16_t firstFace; // the leaf's faces are consecutive
};
static_assert(sizeof(KdLeaf) == 28);

struct KdFace {
    int8_t value;
    uint8_t cacheSlot;   // KD_NOT_CACHED when none
    uint16_t corner[4];  // vertex numbers; corner[2] == corner[3] marks a triangle
    uint16_t boxCorners; // 2-bit corner selectors: min x, y, z, max x, y, z; bits 12-15 class
};
static_assert(sizeof(KdFace) == 12);

struct KdCachedQuad {
    float box[6]; // min x, max x, min y, max y, min z, max z
    ZoVec corners[4];
    ZoVec normal[2];  // normal[1].y is KD_NO_SECOND_TRIANGLE for a triangle
    uint8_t positive; // the face value when positive, else 0
    uint8_t negative; // the negated face value when not positive, else 0
    uint8_t zero;
    uint8_t faceClass;
};
static_assert(sizeof(KdCachedQuad) == 100);

struct KdTree {
    uint8_t nextCacheSlot;
    KdCachedQuad quadCache[KD_CACHE_SIZE];
    uint32_t results[KD_CACHE_SIZE]; // header (count), entry pointers, two zero words
    KdFace *cacheOwner[KD_CACHE_SIZE];
    int32_t resultCount;
    int32_t version;
    // The array sizes, stored by the caller; the module reads them only to check indices.
    uint32_t nodeCount, leafCount, faceCount, vertexCount;
    KdFace *faces;
    ZoVec *vertices;
    KdNode *nodes;
    KdLeaf *leaves;
};
static_assert(sizeof(void *) == 4, "the result words hold pointers");
static_assert(offsetof(KdTree, quadCache) == 4 && offsetof(KdTree, results) == 25004);
static_assert(offsetof(KdTree, resultCount) == 27004 && offsetof(KdTree, faces) == 27028);
static_assert(sizeof(KdTree) == 27044);

void KdTreeReset(); // the module's query state back to its start

// Reports a version other than 2; empties the cache bookkeeping.
void KdTreeInit(KdTree *tree);
// The faces whose boxes overlap the box strictly: header word (count), the
// KdCachedQuad pointers, two zero words.
uint32_t *KdTreeBoxQuery(KdTree *tree, const ZoVec *min, const ZoVec *max);
uint32_t *KdTreeSweepBoxQuery(KdTree *tree, const ZoVec *start, const ZoVec *move, float margin);

// Casts. Each returns 1 on a hit, else 0.
int KdTreeDrop(KdTree *tree, const ZoVec *point, float *best, ZoVec *normal, int node);
int KdTreeGroundHeight(KdTree *tree, const ZoVec *point, float *height, ZoVec *normal);
int KdTreeSegmentCast(KdTree *tree, const ZoVec *start, const ZoVec *end, ZoVec *point);
int KdTreeRayCast(KdTree *tree, const ZoVec *origin, const ZoVec *dir, float *length, int node);
int KdTreeSphereSweep(KdTree *tree, const ZoVec *start, const ZoVec *end, ZoVec *centre,
                      ZoVec *contact, float radius);

// The tests the casts use; -1 for a miss.
float KdTriRay(const ZoVec *origin, const ZoVec *dir, const ZoVec *a, const ZoVec *b,
               const ZoVec *c);
float KdTriRayDown(const ZoVec *origin, const ZoVec *a, const ZoVec *b, const ZoVec *c);
int KdSegmentHitsBox(const ZoVec *min, const ZoVec *max); // against the last segment cast's segment
float KdRayBoxEntry(const ZoVec *origin, const ZoVec *dir, const ZoVec *min, const ZoVec *max);
float KdSphereBoxEntry(const ZoVec *start, const ZoVec *delta, float r, const ZoVec *min,
                       const ZoVec *max);
float KdSphereTriangle(const ZoVec *a, const ZoVec *b, const ZoVec *c, const ZoVec *start,
                       const ZoVec *delta, float r);
float KdSpherePoint(const ZoVec *p, const ZoVec *start, const ZoVec *delta, float r);
float KdSphereLine(const ZoVec *a, const ZoVec *b, const ZoVec *start, const ZoVec *delta, float r);
float KdSphereEdgeBound(const ZoVec *start, const ZoVec *delta, const ZoVec *a, const ZoVec *b,
                        float r);
void KdClosestOnTriangle(const ZoVec *a, const ZoVec *b, const ZoVec *c, const ZoVec *p,
                         ZoVec *out);
void KdClosestSegmentPoints(const ZoVec *p0, const ZoVec *d, const ZoVec *q0, const ZoVec *e,
                            ZoVec *onP, ZoVec *onQ);
float KdSegmentApproach(const ZoVec *p0, const ZoVec *d, const ZoVec *q0, const ZoVec *e, float *s,
                        float *t);
